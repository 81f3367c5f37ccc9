// The feedback screen against the stand-in: the form check, the report and the
// log package sent together, the order of failure messages, and the package
// never left behind.

#include "app_config.h"
#include "config/path_constant.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "page/feedback/feedback_logic.h"
#include "support/service_fixture.h"
#include "tools/clipboard.h"
#include "platform/linux_device_facts.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/log_utils.h"
#include "tools/toast_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <zip.h>

namespace {
// Tests FeedbackLogic: verify's ordered checks, submit sending the problem report together with a
// log package that nests the log archives, the message chosen when either request is refused, and
// copying the support address. The fixture resets cached device facts, signs in, installs a
// MemoryClipboard it keeps a pointer to, and builds a fresh logic per test. TearDown frees the
// logic before removing the clipboard. zipEntries and names unpack a ZIP from memory so the upload
// can be inspected, and packagesLeft lists any logs_ entries still in the log directory.
const QString uploadPath = QStringLiteral("/norvale/api/report/diagLog/upload");
const QString problemPath = QStringLiteral("/norvale/api/report/problem/add");

// Entry names and bytes of a ZIP held in memory.
QList<QPair<QString, QByteArray>> zipEntries(const QByteArray &bytes)
{
    QList<QPair<QString, QByteArray>> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source borrows the bytes (freep 0, so libzip does not free them), so the
    // QByteArray must outlive the archive.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    // On success the archive owns the source and zip_close releases it; only when opening fails
    // must the source be freed here.
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        ADD_FAILURE() << "not a ZIP archive: " << zip_error_strerror(&error);
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // Each entry's buffer is sized from its stat and filled by one read, giving the
        // uncompressed bytes.
        QByteArray content(qsizetype(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        entries.append({QString::fromUtf8(stat.name), content});
    }
    zip_close(archive);
    zip_error_fini(&error);
    return entries;
}

QStringList names(const QList<QPair<QString, QByteArray>> &entries)
{
    QStringList list;
    for (const auto &entry : entries)
        list << entry.first;
    return list;
}

class FeedbackTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // Device facts an earlier case of this binary may have cached or pointed elsewhere.
        DeviceUtils::resetCacheForTesting();
        LinuxDeviceFacts::setRootForTesting({});
        GlobalState::instance().init();
        ASSERT_TRUE(signIn());
        ToastUtils::instance().resetForTesting();
        auto board = std::make_unique<MemoryClipboard>();
        clipboard = board.get();
        Clipboard::setInstance(std::move(board));
        logic = std::make_unique<FeedbackLogic>();
    }
    void TearDown() override
    {
        logic.reset();
        Clipboard::setInstance(nullptr);
        ServiceTest::TearDown();
    }
    void fill(const QString &content, const QString &email)
    {
        logic->state().contentController = content;
        logic->state().emailController = email;
    }
    QStringList packagesLeft() const
    {
        // Hidden entries are included, so any package submit leaves behind is found.
        return QDir(LogUtils::logDirPath()).entryList({QStringLiteral("logs_*")}, QDir::AllEntries | QDir::Hidden);
    }
    // Queues a 400 refusal for the next POST to the path. An empty message is sent in a raw body,
    // so the envelope carries msg as an empty string.
    void failNext(const QString &path, const QString &msg)
    {
        SandboxFault fault;
        fault.method = "POST";
        fault.path = path;
        fault.status = 400;
        fault.code = QStringLiteral("ERR_REFUSED");
        fault.msg = msg;
        if (msg.isEmpty()) { // an envelope whose message is empty
            fault.rawBody = R"({"code":"ERR_REFUSED","msg":"","success":false,"data":null,"requestId":"r1"})";
            fault.rawContentType = "application/json";
        }
        server.injectFault(fault);
    }

    MemoryClipboard *clipboard = nullptr;
    std::unique_ptr<FeedbackLogic> logic;
};
} // namespace

// verify checks the content, then whether an email is present, then its format, and toasts only
// the first failure. Quoted local parts and bracketed IP domains are accepted, while a one-letter
// top level or a double dot is refused.
TEST_F(FeedbackTest, VerifyStopsAtTheFirstFailure)
{
    const struct {
        const char *content;
        const char *email;
        const char *toastKey; // null: accepted
    } cases[] = {
        {"", "", "feedbackContentEmpty"},
        {"", "me@example.com", "feedbackContentEmpty"},
        {"It drops", "", "emailEmpty"},
        {"It drops", "not an address", "emailInvalid"},
        {"It drops", "me@example.c", "emailInvalid"},
        {"It drops", "me@example..com", "emailInvalid"},
        {"It drops", "me@example.co", nullptr},
        {"It drops", "first.last@mail.example.com", nullptr},
        {"It drops", "\"odd local\"@example.com", nullptr},
        {"It drops", "me@[192.168.0.1]", nullptr},
    };
    for (const auto &c : cases) {
        ToastUtils::instance().resetForTesting();
        fill(QString::fromUtf8(c.content), QString::fromUtf8(c.email));
        // verify returns true exactly when no toast is expected.
        EXPECT_EQ(logic->verify(), c.toastKey == nullptr) << c.content << " / " << c.email;
        const QStringList expected = c.toastKey ? QStringList{Messages::tr(QString::fromLatin1(c.toastKey))} : QStringList();
        EXPECT_EQ(toasts(), expected) << c.content << " / " << c.email;
    }
}

TEST_F(FeedbackTest, SubmitSendsTheReportAndTheNestedArchives)
{
    // onReady fills the email field from the signed-in account.
    logic->onReady();
    EXPECT_EQ(logic->state().emailController(), QStringLiteral("demo@trevo.dev"));
    // Writing the core log and zipping it first leaves an older archive, so the package must nest
    // it next to the one submit makes.
    QFile core(PathConstant::vpnLogFilePath());
    ASSERT_TRUE(core.open(QIODevice::WriteOnly));
    core.write("core line\n");
    core.close();
    ASSERT_TRUE(waitFor(LogUtils::instance().addZip())); // an older archive exists already
    fill(QStringLiteral("The connection drops every hour"), QStringLiteral("me@example.com"));

    waitFor(logic->submit(), 30000);

    ASSERT_EQ(DialogUtils::instance().topKind(), DialogUtils::Kind::info);
    EXPECT_EQ(DialogUtils::instance().topText(), Messages::tr(QStringLiteral("submitSuccess")));
    EXPECT_TRUE(DialogUtils::instance().topIconSource().endsWith(QStringLiteral("assets/images/icon_success.png")));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 1); // the loading overlay is gone

    ASSERT_EQ(server.uploads().size(), 1);
    ASSERT_EQ(server.feedbackReports().size(), 1);
    const SandboxUpload upload = server.uploads().first();
    const SandboxFeedback report = server.feedbackReports().first();
    EXPECT_EQ(report.problem, QStringLiteral("The connection drops every hour"));
    EXPECT_EQ(report.reportEmail, QStringLiteral("me@example.com"));
    // The report refers to the upload through logTag, which equals the package name: logs_, then 9
    // to 14 digits, then .zip.
    EXPECT_EQ(upload.logName, report.logTag);
    EXPECT_EQ(upload.fileName, report.logTag);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^logs_\d{9,14}\.zip$)")).match(upload.logName).hasMatch()) << upload.logName.toStdString();
    // The MD5 sent is the hex digest of exactly the uploaded bytes.
    EXPECT_EQ(upload.md5, QString::fromLatin1(QCryptographicHash::hash(upload.content, QCryptographicHash::Md5).toHex()));
    // The device code is the ID DeviceUtils gives and must be non-empty.
    EXPECT_EQ(upload.deviceCode, waitFor(DeviceUtils::getDeviceId()));
    EXPECT_FALSE(upload.deviceCode.isEmpty());

    const auto nested = zipEntries(upload.content);
    // The nested archives come in age order: log1.zip is the earlier archive and log2.zip the one
    // made during submit.
    ASSERT_EQ(names(nested), (QStringList{QStringLiteral("log1.zip"), QStringLiteral("log2.zip")}));
    // The older archive holds the core line; the newer one the log written since.
    EXPECT_TRUE(names(zipEntries(nested[0].second)).contains(QStringLiteral("vpnLog.log")));
    EXPECT_TRUE(names(zipEntries(nested[1].second)).contains(QStringLiteral("operation.txt")));
    // The package is deleted once it has been sent.
    EXPECT_TRUE(packagesLeft().isEmpty());

    DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("ok"));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

// When the report is refused, its message is shown even if the upload also failed, and an empty
// message falls back to "error". After every failure the overlay is closed, the typed fields are
// kept and the package is deleted.
TEST_F(FeedbackTest, FailuresShowTheFeedbacksMessageFirst)
{
    const struct {
        const char *why;
        const char *feedbackMsg; // null: succeeds
        const char *uploadMsg;   // null: succeeds
        const char *toast;
    } cases[] = {
        {"feedback refused", "Feedback refused", nullptr, "Feedback refused"},
        {"upload refused", nullptr, "Upload refused", "Upload refused"},
        {"both refused", "Feedback refused", "Upload refused", "Feedback refused"},
        {"refused without a message", "", nullptr, "error"},
    };
    const QString content = QStringLiteral("It drops");
    const QString email = QStringLiteral("me@example.com");
    for (const auto &c : cases) {
        ToastUtils::instance().resetForTesting();
        // Faults are cleared for each row, so no unused fault from the previous row fires in this
        // one.
        server.clearFaults();
        if (c.feedbackMsg)
            failNext(problemPath, QString::fromUtf8(c.feedbackMsg));
        if (c.uploadMsg)
            failNext(uploadPath, QString::fromUtf8(c.uploadMsg));
        fill(content, email);

        waitFor(logic->submit(), 30000);

        EXPECT_EQ(toasts(), QStringList{QString::fromUtf8(c.toast)}) << c.why;
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0) << c.why;
        EXPECT_EQ(logic->state().contentController(), content) << c.why;
        EXPECT_EQ(logic->state().emailController(), email) << c.why;
        EXPECT_TRUE(packagesLeft().isEmpty()) << c.why;
    }
}

TEST_F(FeedbackTest, CopyEmailPutsTheSupportAddressOnTheClipboard)
{
    // The support address comes from the environment config. copyEmail puts it on the
    // MemoryClipboard and toasts once, and emailUsText ends with it.
    const QString support = AppConfig::instance().environment().supportEmail;
    ASSERT_FALSE(support.isEmpty());
    logic->copyEmail();
    EXPECT_EQ(clipboard->text(), support);
    EXPECT_EQ(toasts(), QStringList{Messages::tr(QStringLiteral("emailCopied"))});
    EXPECT_TRUE(logic->emailUsText().endsWith(support));
}
