// The route stack: results, until, offAllNamed, flows that open routes when
// they are resumed, and the screens' bindings.

#include "page/main/main_logic.h"
#include "page/sign_in/sign_in_logic.h"
#include "tools/navigator.h"
#include "support/test_support.h"

#include <QPointer>
#include <QSignalSpy>

namespace {
class NavigatorTest : public TrevoTest {
protected:
    // All tests drive the same singleton and expect the stack to hold only "/main" when they
    // start.
    Navigator &nav = Navigator::instance();
};

// Opens `next` as soon as the route it waits on has closed.
Task<QVariant> openThenContinue(QString route, QString next, QStringList *trace)
{
    // Suspends until the route is closed. The result is whatever it was closed with, or empty when
    // it is closed by until.
    const QVariant result = co_await Navigator::instance().toNamed(route);
    trace->append(route + QStringLiteral(" closed with ") + result.toString());
    if (!next.isEmpty())
        Navigator::instance().toNamed(next).detach();
    co_return result;
}
} // namespace

TEST_F(NavigatorTest, RouteCompletesWithTheResultItIsClosedWith)
{
    // Opens a route with arguments. The returned task stays pending until the route is closed.
    auto opened = nav.toNamed(QStringLiteral("/a"), {{QStringLiteral("id"), 7}});
    EXPECT_EQ(nav.routes(), (QStringList{QStringLiteral("/main"), QStringLiteral("/a")}));
    // Index 1 is the route just opened, above "/main" at index 0.
    EXPECT_EQ(nav.arguments(1).value(QStringLiteral("id")).toInt(), 7);
    EXPECT_FALSE(opened.isReady());

    nav.back(QStringLiteral("picked"));
    EXPECT_EQ(waitFor(std::move(opened)).toString(), QStringLiteral("picked"));
    nav.back(); // never closes the last route
    EXPECT_EQ(nav.routes(), QStringList{QStringLiteral("/main")});
}

TEST_F(NavigatorTest, UntilClosesDownToTheRouteAndIgnoresUnknownOnes)
{
    QStringList trace;
    auto first = openThenContinue(QStringLiteral("/a"), {}, &trace);
    auto second = openThenContinue(QStringLiteral("/b"), {}, &trace);
    // A name that is not on the stack leaves all three routes in place.
    nav.until(QStringLiteral("/nowhere"));
    EXPECT_EQ(nav.depth(), 3);

    // Routes close from the top down, so the flow for /b resumes before the flow for /a, as the
    // trace shows.
    nav.until(QStringLiteral("/main"));
    EXPECT_EQ(nav.routes(), QStringList{QStringLiteral("/main")});
    waitFor(std::move(first));
    waitFor(std::move(second));
    EXPECT_EQ(trace, (QStringList{QStringLiteral("/b closed with "), QStringLiteral("/a closed with ")}));
}

// A flow resumed by `until` that opens a route keeps it: resumption waits
// until the stack has settled.
TEST_F(NavigatorTest, FlowResumedByUntilKeepsTheRouteItOpens)
{
    QStringList trace;
    // The flow opens /next once /a closes; /b is opened above /a without waiting.
    auto flow = openThenContinue(QStringLiteral("/a"), QStringLiteral("/next"), &trace);
    nav.toNamed(QStringLiteral("/b")).detach();

    // After until has finished, /next must still be above "/main" rather than having been closed
    // along with the others.
    nav.until(QStringLiteral("/main"));
    waitFor(std::move(flow));
    EXPECT_EQ(nav.routes(), (QStringList{QStringLiteral("/main"), QStringLiteral("/next")}));
}

TEST_F(NavigatorTest, OffAllNamedEndsWithTheNewRouteEvenWhenAResumedFlowOpensOne)
{
    QStringList trace;
    auto flow = openThenContinue(QStringLiteral("/a"), QStringLiteral("/next"), &trace);
    // At least two emissions are expected, covering the reset and the route the resumed flow
    // opens.
    QSignalSpy changes(&nav, &Navigator::routesChanged);

    nav.offAllNamed(QStringLiteral("/main")); // used to pop the new route for ever
    waitFor(std::move(flow));
    EXPECT_EQ(nav.routes(), (QStringList{QStringLiteral("/main"), QStringLiteral("/next")}));
    // The model's row count follows the route list.
    EXPECT_EQ(nav.rowCount(), 2);
    EXPECT_GE(changes.count(), 2);
}

TEST_F(NavigatorTest, BindingCreatesTheScreensLogicAndStateAndTheCloseDeletesThem)
{
    auto signIn = nav.toNamed(QStringLiteral("/signIn"));
    // Opening /signIn creates its logic object, which can then be looked up by route name.
    auto *logic = qobject_cast<SignInLogic *>(nav.logicOf(QStringLiteral("/signIn")));
    ASSERT_NE(logic, nullptr);
    const QModelIndex top = nav.index(nav.rowCount() - 1);
    // The top row exposes the logic's state object under StateRole and the QML view address under
    // ViewRole.
    EXPECT_EQ(nav.data(top, Navigator::StateRole).value<QObject *>(), &logic->state());
    EXPECT_EQ(nav.data(top, Navigator::ViewRole).toString(), QStringLiteral("qrc:/page/sign_in/SignInView.qml"));

    // The state is a QObject whose properties follow its observables.
    QObject *state = &logic->state();
    // Connected by signal name; assigning to the observable must emit it exactly once.
    QSignalSpy emailChanged(state, SIGNAL(emailChanged()));
    logic->state().email = QStringLiteral("demo@trevo.dev");
    EXPECT_EQ(emailChanged.count(), 1);
    EXPECT_EQ(state->property("email").toString(), QStringLiteral("demo@trevo.dev"));
    // isPwd starts true and flips when the visibility is toggled.
    EXPECT_TRUE(state->property("isPwd").toBool());
    logic->togglePasswordVisibility();
    EXPECT_FALSE(state->property("isPwd").toBool());

    // Watches the logic object so that its deletion can be seen after the route closes.
    QPointer<QObject> watched(logic);
    nav.back();
    waitFor(std::move(signIn));
    // The deletion is deferred, so posted deferred-delete events are flushed before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // what the loop does next
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(nav.logicOf(QStringLiteral("/signIn")), nullptr);
}

TEST_F(NavigatorTest, MainRouteGetsItsControllerAndTabState)
{
    auto *main = qobject_cast<MainLogic *>(nav.logicOf(QStringLiteral("/main")));
    ASSERT_NE(main, nullptr);
    // Selecting the second tab sets currentIndex in the main state.
    main->onBottomBarClick(1);
    EXPECT_EQ(main->state().property("currentIndex").toInt(), 1);

    nav.offAllNamed(QStringLiteral("/main")); // a new main screen starts on the home tab
    // offAllNamed builds a new MainLogic, so the tab chosen earlier is not carried over.
    auto *fresh = qobject_cast<MainLogic *>(nav.logicOf(QStringLiteral("/main")));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->state().property("currentIndex").toInt(), 0);
}
