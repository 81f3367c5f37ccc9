// The settings tab, the account screen and the about screen.

#include "app_config.h"
#include "internationalization/message.h"
#include "page/about/about_logic.h"
#include "platform/platform.h"
#include "screens_fixture.h"
#include "session/login_utils.h"
#include "session/user_utils.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/toast_utils.h"

#include <QDateTime>

#include "sandbox_seed.h"

namespace {
// openAbout builds on openSettings, which opens the root each time, so a case can call only one of
// them once per window.
class SettingsScreenTest : public ScreensTest {
protected:
    void openSettings()
    {
        openRoot();
        ASSERT_TRUE(showing(QStringLiteral("homeView")));
        click(QStringLiteral("tabSettings"));
        ASSERT_TRUE(showing(QStringLiteral("settingsView")));
    }
    void openAbout()
    {
        openSettings();
        click(QStringLiteral("settingsAbout"));
        ASSERT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/about")}));
        ASSERT_TRUE(showing(QStringLiteral("aboutView")));
    }
    // Fetches the logic object behind the /about route; qobject_cast yields null when the route
    // has none or one of another type, hence the ASSERT before use.
    AboutLogic *aboutLogic() { return qobject_cast<AboutLogic *>(Navigator::instance().logicOf(QStringLiteral("/about"))); }
};
} // namespace

TEST_F(SettingsScreenTest, SignedOutEveryProtectedItemStartsTheBrowserSignIn)
{
    openSettings();
    EXPECT_EQ(text(QStringLiteral("userInfoName")), Messages::tr(QStringLiteral("pleaseSignIn")));
    screenshot(QStringLiteral("settings_signed_out"));
    // Each protected item must start exactly one more browser sign-in and push no route; expected
    // is bumped before the comparison, so after four items it reads 4.
    int expected = 0;
    for (const char *name : {"settingsUserBlock", "settingsDevices", "settingsFeedback", "settingsInvitation"}) {
        SCOPED_TRACE(name);
        click(QString::fromLatin1(name));
        drainEvents(50);
        EXPECT_EQ(browserSignIns, ++expected);
        EXPECT_EQ(routes(), QStringList{QStringLiteral("/main")});
    }
    // The about screen needs no account.
    click(QStringLiteral("settingsAbout"));
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/about")}));
    // The about row pushes its route without touching the sign-in counter.
    EXPECT_EQ(browserSignIns, expected);
}

TEST_F(SettingsScreenTest, SignedInTheUserBlockLeadsToTheAccountAndLogoutReturnsToOneMain)
{
    openSettings();
    // Signing in while the tab shows: the block follows without leaving it.
    ASSERT_TRUE(signIn());
    EXPECT_TRUE(spinUntil([&] { return text(QStringLiteral("userInfoName")) == QStringLiteral("demo@trevo.dev"); }, 3000));
    // text() yields empty for an item lacking a text property, which is why the about row reads as
    // empty.
    EXPECT_TRUE(text(QStringLiteral("settingsAbout")).isEmpty()); // the row itself has no text property
    screenshot(QStringLiteral("settings_signed_in"));

    click(QStringLiteral("settingsUserBlock"));
    ASSERT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/account")}));
    ASSERT_TRUE(showing(QStringLiteral("accountView")));
    EXPECT_EQ(text(QStringLiteral("accountEmail")), QStringLiteral("demo@trevo.dev"));
    // An account that has a password offers only the change-password row; the case below checks
    // the opposite.
    EXPECT_TRUE(item(QStringLiteral("accountChangePassword"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("accountSetPassword"))->isVisible());
    screenshot(QStringLiteral("account"));

    click(QStringLiteral("accountLogout"));
    // Logout must reach the signed-out state, settle back to one /main route, show the success
    // toast and reset the user block, in that order.
    EXPECT_TRUE(spinUntil([] { return GlobalState::instance().isSignOut(); }, 8000));
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main")}));
    EXPECT_TRUE(spinUntil([&] { return toasts().contains(Messages::tr(QStringLiteral("logoutSuccess"))); }, 3000));
    EXPECT_TRUE(spinUntil([&] { return text(QStringLiteral("userInfoName")) == Messages::tr(QStringLiteral("pleaseSignIn")); }, 3000));
}

TEST_F(SettingsScreenTest, AnAccountWithoutPasswordOffersToSetOne)
{
    // Signs in directly with a base token issued for the seeded account without a password and a
    // "google" type, bypassing the screens.
    LoginUtils::SignInArgs args;
    args.baseToken = server.state().sessions.issueBaseToken(sandbox_demo::noPasswordUuid);
    args.type = QStringLiteral("google");
    ASSERT_TRUE(waitFor(LoginUtils::signIn(args)));
    openSettings();
    click(QStringLiteral("settingsUserBlock"));
    ASSERT_TRUE(showing(QStringLiteral("accountView")));
    EXPECT_TRUE(item(QStringLiteral("accountSetPassword"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("accountChangePassword"))->isVisible());
    screenshot(QStringLiteral("account_without_password"));
}

TEST_F(SettingsScreenTest, SettingsMirrorUnderArabic)
{
    Messages::setLocaleName(QStringLiteral("ar"));
    openSettings();
    QQuickItem *name = item(QStringLiteral("userInfoName"));
    // Under Arabic the name's right edge must fall in the right half of the window, showing the
    // block is mirrored.
    EXPECT_GT(name->mapToScene(QPointF(name->width(), 0)).x(), m_window->width() / 2);
    screenshot(QStringLiteral("settings_ar"));
}

TEST_F(SettingsScreenTest, AboutShowsTheVersionAndOpensTheSitesPages)
{
    openAbout();
    // The version line is the translated "version" message filled with the device's version name.
    EXPECT_EQ(text(QStringLiteral("aboutVersion")), Messages::tr(QStringLiteral("version"), {DeviceUtils::versionName()}));
    EXPECT_FALSE(text(QStringLiteral("aboutLegal")).isEmpty());
    screenshot(QStringLiteral("about"));

    // Both links go through the recording launcher in tap order, each built as https plus the
    // configured website host plus a fixed path.
    click(QStringLiteral("aboutPrivacy"));
    click(QStringLiteral("aboutTerms"));
    const QString host = AppConfig::instance().environment().websiteHost;
    EXPECT_EQ(openedPages, (QStringList{QStringLiteral("https://") + host + QStringLiteral("/privacy-policy"),
                                        QStringLiteral("https://") + host + QStringLiteral("/terms-of-use")}));
}

TEST_F(SettingsScreenTest, TheProxyRowByPlatform)
{
    // Phones and macOS have none; a Linux desktop says it stays in proxy mode.
    Platform::setCurrent(PlatformKind::MacOS);
    // The platform is set before the about screen opens; after back it is changed to Linux and the
    // screen reopened from the settings tab still showing.
    openAbout();
    EXPECT_FALSE(item(QStringLiteral("aboutProxyRow"))->isVisible());
    click(QStringLiteral("appbarBack"));
    ASSERT_TRUE(waitForRoutes({QStringLiteral("/main")}));

    Platform::setCurrent(PlatformKind::Linux);
    click(QStringLiteral("settingsAbout"));
    ASSERT_TRUE(showing(QStringLiteral("aboutView")));
    QQuickItem *proxySwitch = item(QStringLiteral("aboutProxySwitch"));
    ASSERT_TRUE(proxySwitch && proxySwitch->isVisible());
    // On Linux the switch shows checked and disabled, so the user cannot leave proxy mode.
    EXPECT_TRUE(proxySwitch->property("checked").toBool());
    EXPECT_FALSE(proxySwitch->isEnabled());
    screenshot(QStringLiteral("about_linux"));
    Platform::reset();
}

TEST_F(SettingsScreenTest, TheProxySwitchIsWindowsOnlyAndWaitsForNoConnection)
{
    Platform::setCurrent(PlatformKind::Windows);
    openAbout();
    QQuickItem *proxySwitch = item(QStringLiteral("aboutProxySwitch"));
    ASSERT_TRUE(proxySwitch && proxySwitch->isVisible());
    // On Windows the switch starts unchecked and stored off.
    EXPECT_FALSE(proxySwitch->property("checked").toBool());
    screenshot(QStringLiteral("about_windows"));

    click(proxySwitch);
    // A tap stores isUseProxy; the stored value is polled because the write may follow the click.
    EXPECT_TRUE(spinUntil([&] { return LocalStorage::getBool(StorageKey::isUseProxy); }, 3000));
    EXPECT_TRUE(proxySwitch->property("checked").toBool());

    // In connecting, connected and reloading states the switch disables itself and a tap changes
    // nothing stored.
    for (const ConnectState &state : {ConnectState::connecting(), ConnectState::connected(), ConnectState::reloadConnect()}) {
        GlobalState::instance().connectState = state;
        drainEvents(20);
        EXPECT_FALSE(proxySwitch->isEnabled());
        click(proxySwitch);
        EXPECT_TRUE(LocalStorage::getBool(StorageKey::isUseProxy));
    }
    // Only back in the unconnected state is the switch enabled again.
    GlobalState::instance().connectState = ConnectState::unConnected();
    drainEvents(20);
    EXPECT_TRUE(proxySwitch->isEnabled());
    Platform::reset();
}

TEST_F(SettingsScreenTest, ThirtyOneQuickLogoTapsAskToOpenTheLog)
{
    openAbout();
    AboutLogic *logic = aboutLogic();
    ASSERT_TRUE(logic);
    // Thirty quick taps do nothing; a pause of half a second starts the count again.
    qint64 at = QDateTime::currentMSecsSinceEpoch() - 60000;
    // Thirty taps 100 ms apart count to 30; the tap 500 ms later restarts the count at 1, and 29
    // more at 499 ms apart bring it only to 30, so no dialog appears.
    for (int i = 0; i < 30; ++i)
        logic->tapLogo(at += 100);
    logic->tapLogo(at += 500);
    for (int i = 0; i < 29; ++i)
        logic->tapLogo(at += 499);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    // Thirty quick taps ending now...
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With i from 29 down to 0 the times rise from now minus 290 ms to now, thirty taps 10 ms
    // apart.
    for (int i = 29; i >= 0; --i)
        logic->tapLogo(now - i * 10);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    // The 31st quick tap (on the real logo) asks.
    click(QStringLiteral("aboutLogo"));
    ASSERT_EQ(DialogUtils::instance().overlayCount(), 1);
    // The question joins "version is ", the numeric version code and a fixed suffix.
    const QString expected = QStringLiteral("version is ") + QString::number(DeviceUtils::versionCode()) +
                             QStringLiteral(",是否查看日志？");
    // Any confirm dialog text item may hold the question, so each is checked until one matches or
    // 3000 ms pass.
    EXPECT_TRUE(spinUntil([&] {
        for (QQuickItem *t : items(QStringLiteral("confirmDialogText")))
            if (t->property("text").toString() == expected)
                return true;
        return false;
    }, 3000));
    screenshot(QStringLiteral("about_log_question"));
}
