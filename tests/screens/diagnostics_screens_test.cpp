// The device list, feedback, the log viewer, the invitation screen and the
// update download dialog, through their screens against the stand-in.

#include "app_config.h"
#include "internationalization/message.h"
#include "module/check_version_response_entity.h"
#include "page/update_download/update_download_dialog_logic.h"
#include "screens_fixture.h"
#include "tools/clipboard.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"

#include "sandbox_router.h"

namespace {
// Puts an in-memory clipboard in place of the system one for each test, so copy actions can be
// read back.
class DiagnosticsScreensTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The raw pointer is taken before ownership moves to Clipboard::setInstance; it is only
        // used until TearDown replaces the instance.
        auto memory = std::make_unique<MemoryClipboard>();
        clipboard = memory.get();
        Clipboard::setInstance(std::move(memory));
    }
    void TearDown() override
    {
        // The instance is cleared before the base teardown; after that the clipboard pointer must
        // not be used.
        Clipboard::setInstance(nullptr);
        ScreensTest::TearDown();
    }
    // Reaches a settings screen the way a user would: home, then the settings tab, then the row.
    void openFromSettings(const QString &row, const QString &view)
    {
        openRoot();
        ASSERT_TRUE(showing(QStringLiteral("homeView")));
        click(QStringLiteral("tabSettings"));
        click(row);
        ASSERT_TRUE(showing(view));
    }
    void failNext(const QString &path, const QString &msg)
    {
        SandboxFault fault;
        fault.method = "POST";
        fault.path = path;
        fault.status = 400;
        fault.code = QStringLiteral("ERR_REFUSED");
        fault.msg = msg;
        server.injectFault(fault);
    }
    bool toasted(const QString &text)
    {
        return spinUntil([&] { return toasts().contains(text); }, 8000);
    }

    MemoryClipboard *clipboard = nullptr;
};
} // namespace

TEST_F(DiagnosticsScreensTest, DeviceListWithTheCurrentDeviceFirstAndTheRemovalQuestion)
{
    ASSERT_TRUE(signIn());
    openFromSettings(QStringLiteral("settingsDevices"), QStringLiteral("deviceListView"));
    // Rows are numbered from 0, so waiting for row 2 means at least three devices have loaded.
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("deviceRow2")) != nullptr; }, 8000));
    // This device first, without a remove control; the others can be removed.
    EXPECT_FALSE(item(QStringLiteral("deviceRemove0"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("deviceRemove1"))->isVisible());
    screenshot(QStringLiteral("device_list"));

    click(QStringLiteral("deviceRemove1"));
    ASSERT_TRUE(waitForItem(QStringLiteral("confirmDialogText")));
    // The question has to be the translated offlineConfirm text.
    EXPECT_EQ(text(QStringLiteral("confirmDialogText")), Messages::tr(QStringLiteral("offlineConfirm")));
    screenshot(QStringLiteral("device_list_remove_question"));
    click(QStringLiteral("confirmDialogConfirm"));
    // After confirming there is one row fewer: row 2 is gone and row 1 remains.
    EXPECT_TRUE(spinUntil([&] { return item(QStringLiteral("deviceRow2")) == nullptr && item(QStringLiteral("deviceRow1")); }, 8000));
}

TEST_F(DiagnosticsScreensTest, FeedbackIsSentWithTheLogsOrTheServiceSaysWhy)
{
    ASSERT_TRUE(signIn());
    openFromSettings(QStringLiteral("settingsFeedback"), QStringLiteral("feedbackView"));
    // The email field is filled in from the signed-in account.
    EXPECT_EQ(text(QStringLiteral("feedbackEmailField")), QStringLiteral("demo@trevo.dev"));
    type(QStringLiteral("feedbackContent"), QStringLiteral("The connection drops every evening."));
    screenshot(QStringLiteral("feedback"));

    // Refused once: the service's message, and the form stays as it was.
    failNext(sandbox_path::reportApi + QStringLiteral("/problem/add"), QStringLiteral("Feedback is closed today"));
    click(QStringLiteral("feedbackSubmit"));
    EXPECT_TRUE(toasted(QStringLiteral("Feedback is closed today")));
    // A refused submit keeps the route and the typed text, so the user can send again.
    EXPECT_EQ(Navigator::instance().currentRoute(), QStringLiteral("/feedback"));
    EXPECT_EQ(text(QStringLiteral("feedbackContent")), QStringLiteral("The connection drops every evening."));

    // The retry waits out the submit button's one-second guard; the first submit used up the
    // injected fault, so this one succeeds.
    drainEvents(1100);
    click(QStringLiteral("feedbackSubmit"));
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("infoDialogOk")) && item(QStringLiteral("infoDialogOk"))->isVisible(); }, 10000));
    // The success dialog shows the translated submitSuccess text, and its OK button leads back to
    // a single /main.
    EXPECT_EQ(text(QStringLiteral("infoDialogText")), Messages::tr(QStringLiteral("submitSuccess")));
    screenshot(QStringLiteral("feedback_success"));
    click(QStringLiteral("infoDialogOk"));
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main")}));
}

TEST_F(DiagnosticsScreensTest, TheSupportAddressCopiesItself)
{
    ASSERT_TRUE(signIn());
    openFromSettings(QStringLiteral("settingsFeedback"), QStringLiteral("feedbackView"));
    click(QStringLiteral("feedbackEmailUs"));
    // The copied text is the support address from the app's environment setting.
    EXPECT_EQ(clipboard->text(), AppConfig::instance().environment().supportEmail);
    EXPECT_TRUE(toasted(Messages::tr(QStringLiteral("emailCopied"))));
}

TEST_F(DiagnosticsScreensTest, TheLogViewerShowsCopiesAndClearsTheLog)
{
    // A line written before the viewer opens has to show once the viewer loads.
    writeOperationLog(QStringLiteral("a line the viewer must show"));
    openRoot();
    Navigator::instance().open(QStringLiteral("/log"));
    ASSERT_TRUE(showing(QStringLiteral("logView")));
    QQuickItem *lines = item(QStringLiteral("logLines"));
    // The list's count becomes non-zero once the log has been read; the wait allows five seconds.
    ASSERT_TRUE(spinUntil([&] { return lines->property("count").toInt() > 0; }, 5000));
    screenshot(QStringLiteral("log_viewer"));

    click(QStringLiteral("logCopy"));
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("a line the viewer must show")));
    // This toast is compared as literal text, not through Messages::tr.
    EXPECT_TRUE(toasted(QStringLiteral("copy success")));

    click(QStringLiteral("logClear"));
    // Clearing empties the list.
    EXPECT_TRUE(spinUntil([&] { return lines->property("count").toInt() == 0; }, 5000));
}

TEST_F(DiagnosticsScreensTest, InvitationShowsTheRewardsAndCopiesTheLink)
{
    ASSERT_TRUE(signIn());
    openFromSettings(QStringLiteral("settingsInvitation"), QStringLiteral("invitationView"));
    ASSERT_TRUE(spinUntil([&] { return !text(QStringLiteral("invitationUrl")).isEmpty(); }, 8000));
    EXPECT_EQ(text(QStringLiteral("invitationBanner")), QStringLiteral("3-Day VIP reward for a valid invite!"));
    EXPECT_EQ(text(QStringLiteral("invitationValid")), QStringLiteral("Valid invitation: 2"));
    EXPECT_EQ(text(QStringLiteral("invitationRewards")), QStringLiteral("Invitation rewards: 6 days of VIP"));
    screenshot(QStringLiteral("invitation"));

    click(QStringLiteral("invitationCopy"));
    // The copied text equals the link shown on the screen.
    EXPECT_EQ(clipboard->text(), text(QStringLiteral("invitationUrl")));
    EXPECT_TRUE(toasted(Messages::tr(QStringLiteral("inviteUrlCopied"))));
    click(QStringLiteral("invitationRules"));
    // The rules link opens exactly one external page, which the fixture records in openedPages.
    ASSERT_EQ(openedPages.size(), 1);
    EXPECT_TRUE(openedPages.first().endsWith(QStringLiteral("/public/rule.html")));

    // A sign-out forgets the link: the next account never sees it.
    GlobalState::instance().signState = SignState::signOut();
    // Setting signState straight to sign-out, without using the screens, has to clear the stored
    // invite info within three seconds.
    EXPECT_TRUE(spinUntil([] { return !GlobalState::instance().inviteInfo().has_value(); }, 3000));
}

TEST_F(DiagnosticsScreensTest, InvitationMirrorsUnderArabic)
{
    ASSERT_TRUE(signIn());
    // The locale is switched after sign-in and before the screen opens.
    Messages::setLocaleName(QStringLiteral("ar"));
    openFromSettings(QStringLiteral("settingsInvitation"), QStringLiteral("invitationView"));
    ASSERT_TRUE(spinUntil([&] { return !text(QStringLiteral("invitationUrl")).isEmpty(); }, 8000));
    QQuickItem *rules = item(QStringLiteral("invitationRules"));
    // In the mirrored layout the rules link starts in the left half of the window.
    EXPECT_LT(rules->mapToScene(QPointF()).x(), m_window->width() / 2);
    screenshot(QStringLiteral("invitation_ar"));
}

TEST_F(DiagnosticsScreensTest, TheDownloadDialogShowsItsProgress)
{
    openRoot();
    ASSERT_TRUE(showing(QStringLiteral("homeView")));
    // A release whose archive is slow to come: the dialog stays at its progress.
    SandboxFault slow;
    slow.path = QStringLiteral("/download/slow.zip");
    // A 30-second delay on the download path keeps the dialog in progress for the whole test.
    slow.delayMs = 30000;
    server.injectFault(slow);
    CheckVersionResponseData record;
    record.downloadURL = server.origin() + QStringLiteral("/download/slow.zip");
    UpdateDownloadDialogLogic::open(record, false);
    ASSERT_TRUE(waitForItem(QStringLiteral("updateDownloadDialog")));
    // The dialog exposes its logic object through its logic property; casting it back lets the
    // test drive the progress directly.
    auto *logic = qobject_cast<UpdateDownloadDialogLogic *>(
        item(QStringLiteral("updateDownloadDialog"))->property("logic").value<QObject *>());
    ASSERT_TRUE(logic);
    // Progress comes as a fractional string: 0.42 shows as 42% and puts the bar's value at 0.42.
    logic->onProgress(QStringLiteral("0.42"));
    // A short drain of events lets the bindings update before they are read.
    drainEvents(50);
    EXPECT_EQ(text(QStringLiteral("updateDownloadPercent")), QStringLiteral("Current progress: 42%"));
    EXPECT_NEAR(item(QStringLiteral("updateDownloadProgress"))->property("value").toDouble(), 0.42, 1e-9);
    screenshot(QStringLiteral("update_download"));
}
