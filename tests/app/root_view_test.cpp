// The client's root view: one screen per open route, exactly as the navigator
// lists them, whenever they were opened.

#include "app.h"
#include "app_config.h"
#include "internationalization/message.h"
#include "tools/navigator.h"
#include "support/qml_window_test.h"

#include <QQmlComponent>
#include <QTest>

namespace {
// Fixture on top of QmlWindowTest that sets the build's environment in AppConfig before each test
// and reads the route stack back from the view's items.
class RootViewTest : public QmlWindowTest {
protected:
    void SetUp() override
    {
        QmlWindowTest::SetUp();
        AppConfig::instance().setEnvironmentForTesting(Environment::fromBuildSettings());
    }
    // The screens the view holds, bottom first, and which of them shows.
    QStringList screens() const
    {
        // For each navigator route in navigator order, every item named screen:<route> is listed
        // with a * when visible; repeated names from a route open twice collapse into one.
        QStringList names;
        for (const QString &route : Navigator::instance().routes())
            for (QQuickItem *screen : items(QStringLiteral("screen:") + route))
                names << route + (screen->isVisible() ? QStringLiteral("*") : QString());
        names.removeDuplicates();
        return names;
    }
    int screenCount() const
    {
        int count = 0;
        // Counts only direct children of routeStack named screen:..., so a route open twice counts
        // twice, unlike in screens().
        for (QQuickItem *child : item(QStringLiteral("routeStack"))->childItems())
            count += child->objectName().startsWith(QStringLiteral("screen:")) ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(RootViewTest, RoutesOpenedBeforeTheViewIsReadyAreShown)
{
    // The route is pushed before openRoot, so the view must pick up a stack that already holds
    // /main and /signIn.
    Navigator::instance().toNamed(QStringLiteral("/signIn")).detach();
    openRoot();
    ASSERT_TRUE(waitForItem(QStringLiteral("signInView")));
    EXPECT_EQ(screens(), (QStringList{QStringLiteral("/main"), QStringLiteral("/signIn*")}));
    EXPECT_EQ(screenCount(), 2);

    // The view forwards taps to the screen's controller, which owns the state.
    QQuickItem *password = item(QStringLiteral("signInPasswordField"));
    ASSERT_TRUE(password);
    // 2 and 0 are the QML echo modes; one click shows the password and the second hides it again
    // before the screenshot.
    EXPECT_EQ(password->property("echoMode").toInt(), 2); // TextInput.Password
    click(item(QStringLiteral("signInPasswordEye")));
    EXPECT_EQ(password->property("echoMode").toInt(), 0); // TextInput.Normal
    click(item(QStringLiteral("signInPasswordEye")));
    screenshot(QStringLiteral("root_sign_in"));

    // Right to left under Arabic: the back arrow moves to the right.
    Messages::setLocaleName(QStringLiteral("ar"));
    // Events are drained so the layout has mirrored before the arrow's position is read.
    drainEvents(50);
    QQuickItem *back = item(QStringLiteral("appbarBack"));
    ASSERT_TRUE(back);
    // The arrow's top-left corner in scene coordinates lies past half the window width, i.e. on
    // the right side.
    EXPECT_GT(back->mapToScene(QPointF()).x(), m_window->width() / 2);
    screenshot(QStringLiteral("root_sign_in_ar"));
    // Set back to en_US before the back tap so the rest of the test runs left to right.
    Messages::setLocaleName(QStringLiteral("en_US"));

    click(item(QStringLiteral("appbarBack")));
    // The pop is waited for, up to 5000 ms, until a single screen child is left.
    EXPECT_TRUE(spinUntil([&] { return screenCount() == 1; }, 5000));
    EXPECT_EQ(screens(), QStringList{QStringLiteral("/main*")});
    screenshot(QStringLiteral("root_main"));
    // Any QML warning logged during the test fails it, with all warnings printed.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RootViewTest, ReplacingTheWholeStackLeavesExactlyOneMainScreen)
{
    openRoot();
    Navigator &nav = Navigator::instance();
    // Two pushes of the same route give three screens, /main plus /signIn twice.
    nav.toNamed(QStringLiteral("/signIn")).detach();
    nav.toNamed(QStringLiteral("/signIn")).detach();
    ASSERT_TRUE(spinUntil([&] { return screenCount() == 3; }, 5000));

    // The whole stack is replaced by one /main; every old screen must go, leaving that screen
    // visible with the home view inside.
    nav.offAllNamed(QStringLiteral("/main"));
    EXPECT_TRUE(spinUntil([&] { return screenCount() == 1; }, 5000));
    EXPECT_EQ(screens(), QStringList{QStringLiteral("/main*")});
    ASSERT_TRUE(waitForItem(QStringLiteral("homeView")));
    EXPECT_TRUE(item(QStringLiteral("homeView"))->isVisible());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}
