// The home and the manual version check against the stand-in, the update
// dialogs, the declined version, and the update on platforms that open a page.

#include "connection/core_control.h"
#include "global/global_state.h"
#include "page/update_download/version_check.h"
#include "platform/platform.h"
#include "sandbox_updates.h"
#include "support/service_fixture.h"
#include "tools/app_utils.h"
#include "platform/linux_device_facts.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/toast_utils.h"
#include "tools/update_utils.h"

namespace {
// Replaces the connection control so tests can count connection closes; starting and updating the
// connection do nothing.
class RecordingCoreControl : public CoreControl {
public:
    int stops = 0;
    Task<void> startConnect() override { co_return; }
    Task<bool> closeConnect() override
    {
        // Counted so a test can check that the update closed the connection once or not at all.
        ++stops;
        co_return true;
    }
    Task<bool> updateConnect() override { co_return true; }
};

class UpdateCheckTest : public ServiceTest {
protected:
    void SetUp() override
    {
        // Each case starts signed in, with fresh update state and no toasts. Closing the app and
        // opening addresses are redirected into this fixture, so nothing is actually closed or
        // launched.
        ServiceTest::SetUp();
        // Device facts an earlier case of this binary may have cached or pointed elsewhere.
        DeviceUtils::resetCacheForTesting();
        LinuxDeviceFacts::setRootForTesting({});
        UpdateUtils::resetForTesting();
        GlobalState::instance().init();
        // Signing in is needed, because a signed-out manual check opens sign-in instead of
        // querying.
        ASSERT_TRUE(signIn());
        ToastUtils::instance().resetForTesting();
        // Closing the app only increments closes.
        AppUtils::setCloseHandlerForTesting([this] { ++closes; });
        // Records every address that is asked to be opened and reports success.
        UpdateUtils::setUrlLauncherForTesting([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // Restores the default close handler and the update state, so later tests in the same
        // binary are unaffected.
        AppUtils::setCloseHandlerForTesting({});
        UpdateUtils::resetForTesting();
        ServiceTest::TearDown();
    }

    void publish(const QString &type, const QString &version, const QString &minimum = QString())
    {
        // One release for a platform type. Its notes read "What is new in " followed by the
        // version, which the dialog text checks depend on.
        SandboxRelease release;
        release.type = type;
        release.versionName = version;
        release.minVersionCode = minimum;
        release.modifyContent = QStringLiteral("What is new in ") + version;
        release.archive = QByteArrayLiteral("PK archive bytes");
        publishRelease(server.state(), release);
    }
    DialogUtils &dialogs() { return DialogUtils::instance(); }

    int closes = 0;
    QList<QUrl> opened;
};
} // namespace

TEST_F(UpdateCheckTest, DeclinedVersionSilencesOnlyTheHomeCheck)
{
    publish(QStringLiteral("unknown"), QStringLiteral("2.0.0"));

    // The home check offers the update as a confirm dialog that back does not dismiss.
    waitFor(VersionCheck::homeCheck());
    ASSERT_EQ(dialogs().overlayCount(), 1);
    EXPECT_EQ(dialogs().topKind(), DialogUtils::Kind::confirm);
    EXPECT_EQ(dialogs().topTitle(), QStringLiteral("App Update"));
    EXPECT_EQ(dialogs().topText(), QStringLiteral("What is new in 2.0.0"));
    EXPECT_FALSE(dialogs().topBackDismiss());
    EXPECT_TRUE(logMessages().contains(QStringLiteral("getVersionInfoSuccess")));
    EXPECT_TRUE(logMessages().contains(QStringLiteral("showUpdateDialog")));

    // Cancelling the dialog from the home check stores the declined version name.
    dialogs().press(dialogs().topId(), QStringLiteral("cancel"));
    EXPECT_EQ(LocalStorage::getString(StorageKey::ignoreUpdate), QStringLiteral("2.0.0"));

    // With the same version published again, the home check shows neither a dialog nor a toast.
    waitFor(VersionCheck::homeCheck());
    EXPECT_EQ(dialogs().overlayCount(), 0);
    EXPECT_TRUE(toasts().isEmpty());

    // The manual check ignores the declined version and offers the update anyway.
    waitFor(VersionCheck::manualCheck());
    ASSERT_EQ(dialogs().overlayCount(), 1);
    EXPECT_EQ(dialogs().topText(), QStringLiteral("What is new in 2.0.0"));
    dialogs().press(dialogs().topId(), QStringLiteral("cancel"));
    // The manual check stores nothing of its own.
    EXPECT_EQ(LocalStorage::getString(StorageKey::ignoreUpdate), QStringLiteral("2.0.0"));

    // A newer version than the declined one is offered again by the home check.
    publish(QStringLiteral("unknown"), QStringLiteral("2.1.0"));
    waitFor(VersionCheck::homeCheck());
    EXPECT_EQ(dialogs().overlayCount(), 1);
}

TEST_F(UpdateCheckTest, UpToDateManualCheckSaysSoAndTheHomeCheckStaysSilent)
{
    // Covers two cases: the published version equals this build, and the platform's version list
    // is empty. In both, the home check is silent and only the manual check shows a toast.
    const struct {
        const char *why;
        bool emptyList;
    } cases[] = {{"the published version is this one", false}, {"nothing is published", true}};
    for (const auto &c : cases) {
        // Reset on each pass so the expected list holds only this case's toast.
        ToastUtils::instance().resetForTesting();
        if (c.emptyList)
            server.state().content.versions.insert(QStringLiteral("unknown"), SandboxJson::array());

        waitFor(VersionCheck::homeCheck());
        EXPECT_TRUE(toasts().isEmpty()) << c.why;
        waitFor(VersionCheck::manualCheck());
        EXPECT_EQ(toasts(), QStringList{QStringLiteral("Trevo is already up to date")}) << c.why;
        EXPECT_EQ(dialogs().overlayCount(), 0) << c.why;
    }
}

TEST_F(UpdateCheckTest, FailedQueryOrUncomparableVersionShowsNoDialog)
{
    // Makes the version query fail with status 503. The manual check then shows the server's msg
    // as a toast.
    SandboxFault fault;
    fault.path = QStringLiteral("/norvale/api/client/version/query");
    fault.status = 503;
    fault.code = QStringLiteral("ERR_BUSY");
    fault.msg = QStringLiteral("Service busy");
    server.injectFault(fault);
    waitFor(VersionCheck::manualCheck());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Service busy")});

    // Equal up to a last part that is no number.
    publish(QStringLiteral("unknown"), DeviceUtils::versionName() + QStringLiteral("-beta"));
    // The versions differ only by a non-numeric last part, so the comparison has no result.
    // Neither check shows a dialog or the up-to-date toast.
    waitFor(VersionCheck::manualCheck());
    waitFor(VersionCheck::homeCheck());
    EXPECT_EQ(dialogs().overlayCount(), 0);
    EXPECT_FALSE(toasts().contains(QStringLiteral("Trevo is already up to date")));
}

TEST_F(UpdateCheckTest, OneUpdateFlowAtATime)
{
    publish(QStringLiteral("unknown"), QStringLiteral("2.0.0"));
    // Three checks in a row, while the first dialog is still open, produce only one dialog.
    waitFor(VersionCheck::homeCheck());
    waitFor(VersionCheck::manualCheck());
    waitFor(VersionCheck::homeCheck());
    EXPECT_EQ(dialogs().overlayCount(), 1);

    // Declining ends the flow; the next check may offer it again.
    dialogs().press(dialogs().topId(), QStringLiteral("cancel"));
    // Once the cancel has ended the flow, a new manual check shows the dialog again.
    waitFor(VersionCheck::manualCheck());
    EXPECT_EQ(dialogs().overlayCount(), 1);
}

TEST_F(UpdateCheckTest, ManualCheckSignedOutOpensTheSignIn)
{
    // While signed out, the manual check calls the given callback and sends no version query.
    GlobalState::instance().signState = SignState::signOut();
    int signIns = 0;
    waitFor(VersionCheck::manualCheck([&] { ++signIns; }));
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(server.recordedRequests(QStringLiteral("/norvale/api/client/version/query")).isEmpty());
}

TEST_F(UpdateCheckTest, ForcedUpdateOpensTheDownloadPageAndEndsTheClient)
{
    // On macOS, accepting the update opens the download address instead of downloading it in the
    // client.
    Platform::setCurrent(PlatformKind::MacOS);
    // The minimum version makes this update forced, which is shown as an info dialog rather than a
    // confirm dialog.
    publish(QStringLiteral("mac"), QStringLiteral("2.0.0"), QStringLiteral("1.5.0"));

    waitFor(VersionCheck::manualCheck());
    ASSERT_EQ(dialogs().topKind(), DialogUtils::Kind::info);
    EXPECT_EQ(dialogs().topTitle(), QStringLiteral("App Update"));
    EXPECT_FALSE(dialogs().topBackDismiss());
    // Back is ignored, so the dialog stays open.
    dialogs().backPressed();
    EXPECT_EQ(dialogs().overlayCount(), 1);
    dialogs().press(dialogs().topId(), QStringLiteral("ok"));
    // After ok, the address is opened and the client is closed; waits up to 5000 ms for the close.
    ASSERT_TRUE(spinUntil([&] { return closes > 0; }, 5000));
    // The opened address is the published archive under the server's origin.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(server.origin() + QStringLiteral("/download/update/trevo-update.zip"))});
    EXPECT_TRUE(logMessages().contains(QStringLiteral("canLaunchUrl")));
}

TEST_F(UpdateCheckTest, OnlyWebPagesAreOpened)
{
    Platform::setCurrent(PlatformKind::MacOS);
    publish(QStringLiteral("mac"), QStringLiteral("2.0.0"));
    // Overwrites the downloadURL of the first mac release with a file address.
    server.state().content.versions[QStringLiteral("mac")][0]["downloadURL"] = "file:///etc/passwd";

    waitFor(VersionCheck::manualCheck());
    dialogs().press(dialogs().topId(), QStringLiteral("confirm"));
    // The refusal appears as an info dialog naming the path. Nothing is opened and the client is
    // not closed.
    ASSERT_TRUE(spinUntil([&] { return dialogs().topKind() == DialogUtils::Kind::info; }, 5000));
    EXPECT_EQ(dialogs().topText(), QStringLiteral("Can't to '/etc/passwd'"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(logMessages().contains(QStringLiteral("cannotLaunchUrl")));
}

TEST_F(UpdateCheckTest, ConnectionIsStoppedFirstUnlessUnconnected)
{
    // Every state except unConnected leads to one close of the connection before the update. In
    // every case the state ends as unConnected and no dialog remains.
    const struct {
        ConnectState state;
        int stops;
    } cases[] = {{ConnectState::unConnected(), 0},
                 {ConnectState::connecting(), 1},
                 {ConnectState::connected(), 1},
                 {ConnectState::reloadConnect(), 1}};
    publish(QStringLiteral("unknown"), QStringLiteral("2.0.0"));
    for (const auto &c : cases) {
        auto control = std::make_unique<RecordingCoreControl>();
        // A fresh recorder for each case, so stop counts do not build up. The raw pointer is kept
        // to read the count after ownership passes to CoreControl.
        RecordingCoreControl *recorder = control.get();
        CoreControl::setInstanceForTesting(std::move(control));
        GlobalState::instance().connectState = c.state;

        waitFor(VersionCheck::manualCheck());
        dialogs().press(dialogs().topId(), QStringLiteral("confirm"));
        // Waits for the update flow to end; the state value is printed on failure.
        ASSERT_TRUE(spinUntil([&] { return !UpdateUtils::isFlowActive(); }, 5000)) << c.state.value();
        EXPECT_EQ(recorder->stops, c.stops) << c.state.value();
        EXPECT_TRUE(GlobalState::instance().isUnConnected()) << c.state.value();
        EXPECT_EQ(dialogs().overlayCount(), 0) << c.state.value();
    }
}
