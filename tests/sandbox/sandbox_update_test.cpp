// Published releases: the version record, the archive download and its faults.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include <QCryptographicHash>

namespace {
// Tests publish a release through the sandbox's control route, then read it back as the client
// does: sign in, query the version list with the session token, and fetch the archive from the
// record's download URL without any token. Each publication replaces the single record. A named
// fault changes either the record's digest or only the next archive transfer. versionQuery asks
// for the Windows release list.
const QString versionQuery = QStringLiteral("/norvale/api/client/version/query?type=windows");

// Builds the same 300000 bytes on every call, so each comparison can rebuild them instead of
// keeping a copy; byte i is (i*31 + i/7) mod 256, e.g. i = 7 gives 217 + 1 = 218.
QByteArray archiveBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.append(char((i * 31 + i / 7) % 256));
    return bytes;
}

// Lowercase hex MD5, always 32 characters, the form apkMd5 is compared in.
QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

class SandboxUpdateTest : public SandboxTest {
protected:
    // Publishes over the control address, as a separately running sandbox is driven.
    HttpResult publish(const QString &fault = QStringLiteral("none"))
    {
        // The archive travels as Base64 inside the JSON body; fault defaults to "none", and the
        // fault names the other tests pass are ones the server accepts.
        return http->post(QStringLiteral("/__sandbox/release"),
                          {{"versionName", "9.9.0"},
                           {"minVersionCode", "1.0.0"},
                           {"archive", archiveBytes().toBase64().toStdString()},
                           {"archiveName", "trevo-9.9.0.zip"},
                           {"fault", fault.toStdString()}});
    }
    SandboxJson publishedRecord()
    {
        const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
        const HttpResult answer = http->get(versionQuery, token(session));
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
        const SandboxJson list = answer.data();
        EXPECT_TRUE(list.is_array() && list.size() == 1);
        // Yields an empty SandboxJson when the answer holds no list, so a bad answer fails the
        // field checks instead of indexing past the end.
        return list.is_array() && !list.empty() ? list[0] : SandboxJson();
    }
    QString downloadPath(const SandboxJson &record)
    {
        // Keeps only the URL's path, so the download goes to the origin the SandboxHttp client
        // already talks to.
        return QUrl(sjson::toQString(record["downloadURL"])).path();
    }
};
} // namespace

TEST_F(SandboxUpdateTest, PublishedReleaseIsTheOnlyRecordAndServesItsArchive)
{
    const HttpResult published = publish();
    ASSERT_EQ(published.status, 200) << published.body.constData();
    const SandboxJson record = publishedRecord();
    EXPECT_EQ(record["versionName"], "9.9.0");
    EXPECT_EQ(record["minVersionCode"], "1.0.0");
    EXPECT_EQ(sjson::toQString(record["apkMd5"]), md5Hex(archiveBytes()));
    EXPECT_EQ(record["apkSize"], archiveBytes().size());
    EXPECT_EQ(sjson::toQString(record["downloadURL"]), server->origin() + QStringLiteral("/download/update/trevo-9.9.0.zip"));

    // No session needed for the file, like a download host.
    const HttpResult download = http->get(downloadPath(record));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.header("content-type"), QByteArray("application/zip"));
    EXPECT_EQ(download.body, archiveBytes());
    // Only the published archive name is served under /download/update.
    EXPECT_EQ(http->get(QStringLiteral("/download/update/other.zip")).status, 404);
    // The GeoIP files beside it are still served.
    EXPECT_EQ(http->get(QStringLiteral("/download/GeoIP2-Country.mmdb")).status, 200);
}

TEST_F(SandboxUpdateTest, DigestFaultsChangeOnlyTheRecord)
{
    ASSERT_EQ(publish(QStringLiteral("wrongDigest")).status, 200);
    SandboxJson record = publishedRecord();
    // wrongDigest still gives a 32-character value, just not the archive's, while the served bytes
    // stay intact.
    EXPECT_NE(sjson::toQString(record["apkMd5"]), md5Hex(archiveBytes()));
    EXPECT_EQ(sjson::toQString(record["apkMd5"]).size(), 32);
    EXPECT_EQ(http->get(downloadPath(record)).body, archiveBytes());

    // Publishing again replaces the record; emptyDigest leaves apkMd5 as an empty string.
    ASSERT_EQ(publish(QStringLiteral("emptyDigest")).status, 200);
    record = publishedRecord();
    EXPECT_EQ(record["apkMd5"], "");
}

TEST_F(SandboxUpdateTest, TransferFaultsHitTheNextDownloadOnly)
{
    const QString path = QStringLiteral("/download/update/trevo-9.9.0.zip");

    // Each transfer fault spoils one download only; the request right after it gets the whole
    // archive again.
    ASSERT_EQ(publish(QStringLiteral("html404")).status, 200);
    const HttpResult page = http->get(path);
    EXPECT_EQ(page.status, 404);
    EXPECT_TRUE(page.header("content-type").startsWith("text/html"));
    EXPECT_TRUE(page.body.contains("<html>"));
    EXPECT_EQ(http->get(path).body, archiveBytes());

    ASSERT_EQ(publish(QStringLiteral("earlyClose")).status, 200);
    const HttpResult broken = http->get(path);
    EXPECT_NE(broken.error, QNetworkReply::NoError);
    EXPECT_LT(broken.body.size(), archiveBytes().size());
    EXPECT_EQ(http->get(path).body, archiveBytes());

    ASSERT_EQ(publish(QStringLiteral("stall")).status, 200);
    // The 400 ms transfer time-out ends the stalled download on the client side, and finish then
    // sees status 0 and no body.
    const HttpResult stalled = SandboxHttp::finish(http->start("GET", path, {}, {}, 400));
    EXPECT_EQ(stalled.status, 0);
    EXPECT_TRUE(stalled.body.isEmpty());
    EXPECT_EQ(http->get(path).body, archiveBytes());
}

TEST_F(SandboxUpdateTest, InvalidPublicationsAreRefused)
{
    const struct {
        const char *why;
        SandboxJson body;
    } cases[] = {
        {"no version", {{"archive", "UEsFBg=="}}},
        {"no archive", {{"versionName", "2.0.0"}}},
        {"archive not Base64", {{"versionName", "2.0.0"}, {"archive", "%%%"}}},
        {"unknown fault", {{"versionName", "2.0.0"}, {"archive", "UEsFBg=="}, {"fault", "slow"}}},
        {"path in the name", {{"versionName", "2.0.0"}, {"archive", "UEsFBg=="}, {"archiveName", "../x.zip"}}},
    };
    for (const auto &c : cases) {
        const HttpResult answer = http->post(QStringLiteral("/__sandbox/release"), c.body);
        EXPECT_EQ(answer.status, 400) << c.why;
        EXPECT_EQ(answer.code(), QStringLiteral("ERR_PARAM_INVALID")) << c.why;
    }
    // Refused publications leave the in-process server's archive list empty.
    EXPECT_TRUE(server->state().updates.archives.isEmpty());
}
