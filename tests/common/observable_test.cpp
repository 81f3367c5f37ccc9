/*
 * Tests of Observable<T> and the Subscription objects its listen() returns: when assignment
 * notifies, how a subscription ends with its scope or outlives the observable, and how a
 * notification round behaves when a listener removes another, assigns a new value, adds a listener
 * or destroys the observable.
 */
#include "common/observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(Observable, NotifiesOnChangeOnFirstAssignmentAndOnRefresh)
{
    Observable<int> value(5);
    std::vector<std::string> calls;
    const Subscription a = value.listen([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const Subscription b = value.listen([&](int v) { calls.push_back("b" + std::to_string(v)); });

    value = 5; // first assignment: notifies although equal
    value = 5; // equal again: nothing
    value = 6; // changed
    // refresh notifies with the unchanged current value.
    value.refresh();
    // Listeners run in the order they subscribed, and each notification reaches all of them before
    // the next starts.
    EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b5", "a6", "b6", "a6", "b6"}));
}

TEST(Observable, SubscriptionEndsWithItsScopeAndMayOutliveTheObservable)
{
    auto value = std::make_unique<Observable<int>>();
    int calls = 0;
    {
        const Subscription scoped = value->listen([&](int) { ++calls; });
        *value = 1;
    }
    *value = 2;
    // Only the assignment inside the scope counted; destroying the subscription stopped it.
    EXPECT_EQ(calls, 1);

    Subscription outliving = value->listen([&](int) { ++calls; });
    EXPECT_TRUE(outliving.isActive());
    value.reset();
    // Destroying the observable deactivates the subscriptions still held on it.
    EXPECT_FALSE(outliving.isActive());
    outliving.cancel(); // nothing to reach: no crash
}

// A screen closed by an earlier listener takes its own listener with it; that
// listener must not run afterwards in the same notification.
TEST(Observable, ListenerRemovedDuringANotificationDoesNotRun)
{
    struct Screen {
        // The listener captures this, so running it after the Screen is freed would read a freed
        // offset.
        explicit Screen(Observable<int> &source, int *seen)
            : subscription(source.listen([this, seen](int v) { *seen = v + offset; }))
        {
        }
        int offset = 100;
        Subscription subscription;
    };
    Observable<int> value;
    int seen = 0;
    std::unique_ptr<Screen> screen;
    const Subscription closer = value.listen([&](int v) {
        if (v == 2)
            screen.reset(); // the route closed
    });
    // screen subscribes after closer, so closer runs first in each round and can free it
    // mid-notification.
    screen = std::make_unique<Screen>(value, &seen);

    value = 1;
    EXPECT_EQ(seen, 101);
    value = 2; // under AddressSanitizer a run of the removed listener is a use after free
    // seen stays 101: the freed screen's listener was skipped.
    EXPECT_EQ(seen, 101);
}

TEST(Observable, ChangeMadeByAListenerReachesEveryoneAfterTheCurrentRound)
{
    Observable<int> value;
    std::vector<std::string> calls;
    const Subscription first = value.listen([&](int v) {
        calls.push_back("first " + std::to_string(v));
        if (v == 1)
            value = 2; // e.g. a reaction that corrects the state
    });
    const Subscription second = value.listen([&](int v) { calls.push_back("second " + std::to_string(v)); });

    value = 1;
    // The nested assignment is delivered only after second has seen 1, as a second full round.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2", "second 2"}));
    EXPECT_EQ(value(), 2);
}

TEST(Observable, ListenerAddedDuringANotificationWaitsForTheNextChange)
{
    Observable<int> value;
    std::vector<int> late;
    Subscription added;
    const Subscription adder = value.listen([&](int) {
        // The isActive check adds the late listener only once.
        if (!added.isActive())
            added = value.listen([&](int v) { late.push_back(v); });
    });
    value = 1;
    // The listener added during the round for 1 did not receive 1.
    EXPECT_TRUE(late.empty());
    value = 2;
    EXPECT_EQ(late, std::vector<int>{2});
}

TEST(Observable, ObservableDestroyedByItsOwnListenerStopsTheRound)
{
    auto value = std::make_unique<Observable<int>>();
    int after = 0;
    // destroyer runs first and frees the observable during its own notification.
    const Subscription destroyer = value->listen([&](int) { value.reset(); });
    const Subscription later = value->listen([&](int) { ++after; });
    *value = 1;
    EXPECT_EQ(value, nullptr);
    // later never ran, since the round stopped once the observable was gone.
    EXPECT_EQ(after, 0);
}
