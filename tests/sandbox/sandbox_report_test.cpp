// Feedback and the multipart log upload.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include <QCryptographicHash>
#include <QHttpMultiPart>

namespace {
const QString uploadPath = QStringLiteral("/norvale/api/report/diagLog/upload");

// Posts the archive as the only file part of a multipart form, with the session token, log name,
// device code and the given md5 in headers. The multipart is parented to the reply, so it lives
// through the upload and is deleted with it. finish then takes ownership of the reply.
HttpResult upload(SandboxHttp &http, const QString &session, const QByteArray &archive, const QByteArray &md5)
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray(R"(form-data; name="file"; filename="logs_2024612930.zip")"));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/zip"));
    file.setBody(archive);
    multiPart->append(file);

    QNetworkRequest request{QUrl(http.url(uploadPath))};
    request.setRawHeader("x-token", session.toUtf8());
    request.setRawHeader("norvale-log-name", "logs_2024612930.zip");
    request.setRawHeader("norvale-devicecode", "device-1");
    request.setRawHeader("norvale-log-md5", md5);
    QNetworkReply *reply = http.manager().post(request, multiPart);
    multiPart->setParent(reply);
    return SandboxHttp::finish(reply);
}
} // namespace

TEST_F(SandboxTest, UploadIsStoredOnlyWithMatchingMd5)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    // Four fixed leading bytes, then 20000 more, for 20004 bytes in all.
    QByteArray archive("PK\x03\x04", 4);
    // Because 7 and 256 share no factor, i*7%256 visits all 256 byte values in every run of 256
    // steps. For example, i=0,1,2 give 0,7,14.
    for (int i = 0; i < 20000; ++i)
        archive.append(char(i * 7 % 256)); // binary content, CR/LF bytes included
    // Lower-case hex, 32 characters. That is the same length as the refused value below, so the
    // refusal comes from the value and not the length.
    const QByteArray md5 = QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex();

    const HttpResult refused = upload(*http, session, archive, QByteArray(32, '0'));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.code(), QStringLiteral("ERR_LOG_MD5_MISMATCH"));
    // A mismatched upload leaves nothing stored.
    EXPECT_TRUE(server->uploads().isEmpty());

    const HttpResult stored = upload(*http, session, archive, md5);
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    const auto uploads = server->uploads();
    ASSERT_EQ(uploads.size(), 1);
    const SandboxUpload &saved = uploads.first();
    EXPECT_EQ(saved.content, archive);
    EXPECT_EQ(saved.fileName, QStringLiteral("logs_2024612930.zip"));
    EXPECT_EQ(saved.logName, QStringLiteral("logs_2024612930.zip"));
    EXPECT_EQ(saved.deviceCode, QStringLiteral("device-1"));
    EXPECT_EQ(saved.md5, QString::fromLatin1(md5));
    EXPECT_EQ(saved.userUuid, sandbox_demo::uuid);
    // The listing reports the stored size, which is 20004 here.
    EXPECT_EQ(http->get(QStringLiteral("/__sandbox/uploads")).data()[0]["size"], archive.size());
}

TEST_F(SandboxTest, FeedbackIsStored)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    const QString path = QStringLiteral("/norvale/api/report/problem/add");
    // An empty problem text is refused with 400 and is not stored, since exactly one report is
    // expected afterwards.
    EXPECT_EQ(http->post(path, {{"problem", ""}, {"reportEmail", "me@x.dev"}, {"logTag", "t"}}, token(session)).status, 400);
    ASSERT_EQ(http->post(path, {{"problem", "Slow in the evening"}, {"reportEmail", "me@x.dev"}, {"logTag", "logs_1.zip"}},
                         token(session))
                  .status,
              200);
    ASSERT_EQ(server->feedbackReports().size(), 1);
    EXPECT_EQ(server->feedbackReports()[0].problem, QStringLiteral("Slow in the evening"));
    EXPECT_EQ(server->feedbackReports()[0].logTag, QStringLiteral("logs_1.zip"));
}
