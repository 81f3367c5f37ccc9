// The sign-in form and the home tab: faces by connection state, the mode
// line, the sign-in-blocked link.

#include "connection/connect_utils.h"
#include "internationalization/message.h"
#include "screens_fixture.h"
#include "tools/toast_utils.h"

namespace {
class HomeScreenTest : public ScreensTest {};

// Builds a Tokyo location record; a null country leaves country unset, which the mode line shows
// as Unknown.
DropOffPointsResponseArray location(const char *country, const char *iconUrl)
{
    DropOffPointsResponseArray l;
    l.ZNodeCode = QStringLiteral("jp-tyo-01");
    if (country)
        l.country = QString::fromUtf8(country);
    l.city = QStringLiteral("Tokyo");
    l.iconUrl = QString::fromUtf8(iconUrl);
    return l;
}
} // namespace

TEST_F(HomeScreenTest, SignInThroughTheFormLandsOnASingleMain)
{
    openRoot();
    // While a browser sign-in is pending, home shows the sign-in-blocked link, and the link opens
    // the form.
    GlobalState::instance().browserSignInPending = true;
    ASSERT_TRUE(showing(QStringLiteral("homeSignBlockedLink")));
    click(QStringLiteral("homeSignBlockedLink"));
    // The form opens over main instead of replacing it.
    ASSERT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/signIn")}));
    ASSERT_TRUE(showing(QStringLiteral("signInView")));

    // A wrong password: the service's own message, and the form stays.
    type(QStringLiteral("signInEmailField"), QStringLiteral("demo@trevo.dev"));
    type(QStringLiteral("signInPasswordField"), QStringLiteral("wrong-password"));
    EXPECT_EQ(item(QStringLiteral("signInPasswordField"))->property("echoMode").toInt(), 2); // hidden
    screenshot(QStringLiteral("sign_in"));
    click(QStringLiteral("signInButton"));
    // Any toast ends the wait; the checks below then require it to be non-empty and not the bare
    // word error, so it is the service's message.
    ASSERT_TRUE(spinUntil([&] { return !toasts().isEmpty(); }, 8000));
    EXPECT_FALSE(toasts().last().isEmpty());
    EXPECT_NE(toasts().last(), QStringLiteral("error"));
    // A failed attempt leaves the session signed out with /signIn still on top.
    EXPECT_TRUE(GlobalState::instance().isSignOut());
    EXPECT_EQ(routes().last(), QStringLiteral("/signIn"));

    // The eye shows the password; the right one signs in and lands on "/main".
    click(QStringLiteral("signInPasswordEye"));
    // Echo mode 0 is Qt's normal mode, so the eye unmasks the text.
    EXPECT_EQ(item(QStringLiteral("signInPasswordField"))->property("echoMode").toInt(), 0);
    retype(QStringLiteral("signInPasswordField"), QStringLiteral("Demo1234!"));
    EXPECT_EQ(text(QStringLiteral("signInPasswordField")), QStringLiteral("Demo1234!"));
    // The button ignores a second tap within a second: wait it out.
    drainEvents(1100);
    click(QStringLiteral("signInButton"));
    // Up to ten seconds are allowed for sign-in, after which the form closes and leaves only
    // /main.
    ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isSignIn(); }, 10000));
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main")}));
    EXPECT_TRUE(showing(QStringLiteral("homeView")));
    // Once signed in, the blocked link is hidden by opacity 0 rather than removed, so it is still
    // found.
    EXPECT_EQ(item(QStringLiteral("homeSignBlockedLink"))->opacity(), 0.0);
}

TEST_F(HomeScreenTest, TheButtonFaceAndStateTextFollowTheConnectionState)
{
    openRoot();
    ASSERT_TRUE(showing(QStringLiteral("homeView")));
    struct Case {
        ConnectState state;
        const char *label;
        const char *stateText;
        const char *shot;
    };
    // reloadConnect shows the same face and text as connecting; labels are compared in lower case,
    // so only the words count.
    const Case cases[] = {
        {ConnectState::unConnected(), "Connect", "Trevo is off", "home_unconnected"},
        {ConnectState::connecting(), "Connecting", "Trevo is off", "home_connecting"},
        {ConnectState::connected(), "Connected", "Trevo is on", "home_connected"},
        {ConnectState::reloadConnect(), "Connecting", "Trevo is off", "home_reload_connect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        // The state is written straight into the global state, and 50 ms of events lets the
        // bindings follow.
        GlobalState::instance().connectState = c.state;
        drainEvents(50);
        EXPECT_EQ(text(QStringLiteral("connectButtonLabel")).toLower(), QString::fromUtf8(c.label).toLower());
        EXPECT_EQ(text(QStringLiteral("homeStateText")), QString::fromUtf8(c.stateText));
        screenshot(QString::fromUtf8(c.shot));
    }
    // The state goes back to unconnected before the tap, so the tap takes the signed-out path.
    GlobalState::instance().connectState = ConnectState::unConnected();

    // Signed out, a tap on the button starts the browser sign-in.
    click(QStringLiteral("homeConnectButton"));
    // browserSignIns counts the browser sign-ins the fixture saw start, and the route list must
    // still hold only /main.
    EXPECT_EQ(browserSignIns, 1);
    EXPECT_EQ(routes(), QStringList{QStringLiteral("/main")});
}

TEST_F(HomeScreenTest, TheModeLineShowsSmartModeOrTheChosenLocation)
{
    openRoot();
    ASSERT_TRUE(showing(QStringLiteral("homeView")));
    // The default connect type shows the smart-mode text.
    EXPECT_EQ(text(QStringLiteral("homeModeText")), Messages::tr(QStringLiteral("smartMode")));

    // The strategy type shows the smart-mode text too.
    GlobalState::instance().connectType = ConnectType::strategy();
    drainEvents(20);
    EXPECT_EQ(text(QStringLiteral("homeModeText")), Messages::tr(QStringLiteral("smartMode")));

    // A flag address that is not a web address shows the round error picture.
    ConnectUtils::saveSelectedLocation(location("Japan", "file:///etc/passwd"));
    GlobalState::instance().connectType = ConnectType::location();
    drainEvents(50);
    EXPECT_EQ(text(QStringLiteral("homeModeText")), QStringLiteral("Japan"));
    EXPECT_TRUE(item(QStringLiteral("locationIconError"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("locationIconFlag"))->property("source").toString().isEmpty());
    screenshot(QStringLiteral("home_location"));

    ConnectUtils::saveSelectedLocation(location(nullptr, ""));
    // Going through smart and back to location changes the connect type twice, so the mode line
    // reads the newly saved location again.
    GlobalState::instance().connectType = ConnectType::smart();
    GlobalState::instance().connectType = ConnectType::location();
    drainEvents(50);
    // A location without a country shows Unknown.
    EXPECT_EQ(text(QStringLiteral("homeModeText")), QStringLiteral("Unknown"));

    // Signed out, the line starts the browser sign-in instead of the list.
    click(QStringLiteral("homeModeLine"));
    EXPECT_EQ(browserSignIns, 1);
    EXPECT_EQ(routes(), QStringList{QStringLiteral("/main")});
}

TEST_F(HomeScreenTest, HomeMirrorsUnderArabic)
{
    openRoot();
    ASSERT_TRUE(showing(QStringLiteral("homeView")));
    Messages::setLocaleName(QStringLiteral("ar"));
    drainEvents(50);
    QQuickItem *logo = item(QStringLiteral("homeLogo"));
    // In the mirrored layout the logo moves into the right half of the window.
    EXPECT_GT(logo->mapToScene(QPointF()).x(), m_window->width() / 2);
    screenshot(QStringLiteral("home_ar"));
}
