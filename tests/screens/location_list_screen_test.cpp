// The location list screen against the stand-in's catalogue: the demo
// favourite, a heart reaching the service, apply and back.

#include "connection/connect_utils.h"
#include "internationalization/message.h"
#include "screens_fixture.h"
#include "tools/dialog_utils.h"


namespace {
// Every case starts signed in with the home screen showing; an ASSERT failure in SetUp makes
// Google Test skip the body, so no case runs against an unsigned or unrendered root.
class LocationListScreenTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        ASSERT_TRUE(signIn());
        openRoot();
        ASSERT_TRUE(showing(QStringLiteral("homeView")));
    }
    void openList()
    {
        click(QStringLiteral("homeModeLine"));
        // Opening the list pushes one route over /main, so the whole stack is compared rather than
        // only its top.
        ASSERT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/locationList")}));
        ASSERT_TRUE(showing(QStringLiteral("locationListView")));
        // The list counts as ready only when London's row exists in the all panel and no overlay
        // such as a loading dialog is left, checked for up to 8000 ms.
        ASSERT_TRUE(spinUntil([&] { return item(allRow(kLondon)) && DialogUtils::instance().overlayCount() == 0; }, 8000));
        drainEvents(300); // the panels open
    }
    // Row object names join a panel prefix and the location key; allRow(kLondon) gives
    // "allPanelRow:gb-lon-01_United Kingdom_London", the name the QML rows must carry.
    static QString allRow(const QString &key) { return QStringLiteral("allPanelRow:") + key; }
    static QString favoriteRow(const QString &key) { return QStringLiteral("favoritePanelRow:") + key; }
    // Scans every item named locationHeart and returns the one whose direct parent has the row's
    // name; a heart nested deeper, or a row without one, yields null.
    QQuickItem *heartOf(const QString &rowName)
    {
        for (QQuickItem *heart : items(QStringLiteral("locationHeart")))
            if (heart->parentItem() && heart->parentItem()->objectName() == rowName)
                return heart;
        return nullptr;
    }

    // These are full identity keys, compared later with
    // ConnectUtils::getSelectedLocation().identityKey().
    const QString kTokyo = QStringLiteral("jp-tyo-01_Japan_Tokyo");
    const QString kLondon = QStringLiteral("gb-lon-01_United Kingdom_London");
};
} // namespace

TEST_F(LocationListScreenTest, FavouritesApplyAndBack)
{
    openList();
    // The demo account's favourite, and smart mode chosen (no apply button).
    EXPECT_TRUE(item(favoriteRow(kTokyo)));
    EXPECT_FALSE(item(favoriteRow(kLondon)));
    // Smart mode is the starting choice, and with it the apply button exists but stays hidden.
    EXPECT_FALSE(item(QStringLiteral("applyButton"))->isVisible());
    // The shown name joins country and city with a comma, e.g. "United Kingdom, London" for the
    // London key.
    EXPECT_EQ(item(allRow(kLondon))->findChild<QQuickItem *>(QStringLiteral("locationName"))->property("text").toString(),
              QStringLiteral("United Kingdom, London"));
    screenshot(QStringLiteral("location_list"));

    // A heart reaches the service; after the reload London is a favourite too.
    click(heartOf(allRow(kLondon)));
    // London joins the favourite panel only after the heart's request returns and the list
    // reloads, so the test polls instead of checking at once; Tokyo must survive that reload.
    ASSERT_TRUE(spinUntil([&] { return item(favoriteRow(kLondon)) != nullptr; }, 8000));
    EXPECT_TRUE(item(favoriteRow(kTokyo)));
    drainEvents(300);
    screenshot(QStringLiteral("location_list_favourite_added"));

    // Back: nothing chosen, nothing stored, nothing started.
    click(QStringLiteral("appbarBack"));
    ASSERT_TRUE(waitForRoutes({QStringLiteral("/main")}));
    EXPECT_TRUE(GlobalState::instance().isSmartType());
    // Leaving by back must not write the selection log line; after applying, the same search must
    // find it.
    EXPECT_FALSE(logMessages().join(QLatin1Char('\n')).contains(QStringLiteral("select location is")));

    // Choosing a location shows apply; applying returns "location" and stores it.
    openList();
    click(item(allRow(kLondon)));
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("applyButton"))->isVisible(); }, 3000));
    // Tapping the smart row after a location hides apply again, so the button follows the current
    // choice and not merely the last tap.
    click(QStringLiteral("smartRow"));
    EXPECT_TRUE(spinUntil([&] { return !item(QStringLiteral("applyButton"))->isVisible(); }, 3000));
    click(item(allRow(kLondon)));
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("applyButton"))->isVisible(); }, 3000));
    // Waits just over a second so the apply tap is not dropped by the button's guard against
    // repeated taps.
    drainEvents(1100); // the button's guard against repeated taps
    click(QStringLiteral("applyButton"));
    ASSERT_TRUE(waitForRoutes({QStringLiteral("/main")}));
    EXPECT_TRUE(spinUntil([] { return GlobalState::instance().isLocationType(); }, 3000));
    EXPECT_EQ(ConnectUtils::getSelectedLocation().identityKey(), kLondon);
    EXPECT_TRUE(logMessages().join(QLatin1Char('\n')).contains(QStringLiteral("select location is")));
    // After applying, the home mode line shows only the country of the chosen key.
    EXPECT_TRUE(spinUntil([&] { return text(QStringLiteral("homeModeText")) == QStringLiteral("United Kingdom"); }, 3000));
}

TEST_F(LocationListScreenTest, TheListMirrorsUnderArabic)
{
    // The locale is set before the list opens so the screen is built right to left from the start.
    Messages::setLocaleName(QStringLiteral("ar"));
    openList();
    QQuickItem *heart = heartOf(allRow(kLondon));
    ASSERT_TRUE(heart);
    // Mirrored, the heart must sit in the left half of the window.
    EXPECT_LT(heart->mapToScene(QPointF()).x(), m_window->width() / 2);
    screenshot(QStringLiteral("location_list_ar"));
}

TEST_F(LocationListScreenTest, TheListDoesNotOpenWhileConnecting)
{
    // Both busy states are tried in turn; for each, tapping the home mode line must leave the
    // stack as just /main after 100 ms of events.
    for (const ConnectState &state : {ConnectState::connecting(), ConnectState::reloadConnect()}) {
        GlobalState::instance().connectState = state;
        click(QStringLiteral("homeModeLine"));
        drainEvents(100);
        EXPECT_EQ(routes(), QStringList{QStringLiteral("/main")});
    }
}
