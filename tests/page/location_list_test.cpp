// The location list's logic against the service stand-in: the catalogue with
// favourites, the first choice from the stored values, Apply, and favourites.

#include "connection/connect_utils.h"
#include "global/global_state.h"
#include "page/location_list/location_list_logic.h"
#include "session/user_utils.h"
#include "support/service_fixture.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/navigator.h"

namespace {
// Each case signs in to the test service first, and SetUp stops the test if that fails, since
// every screen load below needs a session.
class LocationListTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        ASSERT_TRUE(signIn());
    }
    // Fills only the three fields the tests compare; identityKey() joins them, so
    // location("jp-tyo-01", "Japan", "Tokyo") reads back as kTokyo.
    static DropOffPointsResponseArray location(const char *node, const char *country, const char *city)
    {
        DropOffPointsResponseArray l;
        l.ZNodeCode = QString::fromLatin1(node);
        l.country = QString::fromLatin1(country);
        l.city = QString::fromLatin1(city);
        return l;
    }
    // Turns entries into their identity keys, in list order, so whole lists compare as plain
    // strings.
    static QStringList keys(const QList<DropOffPointsResponseArray> &list)
    {
        QStringList out;
        for (const auto &l : list)
            out << l.identityKey();
        return out;
    }
    // Opens the screen the way the home screen does and waits for its first load.
    LocationListLogic *open()
    {
        // The route's Task is kept in `opened` so a test can later await the value the screen
        // hands back when it closes.
        opened = Navigator::instance().toNamed(QStringLiteral("/locationList"));
        auto *logic = qobject_cast<LocationListLogic *>(Navigator::instance().logicOf(QStringLiteral("/locationList")));
        // The load is started by hand. The wait ends once the catalogue has arrived and the
        // loading overlay is closed, or after 5000 ms.
        logic->onReady();
        spinUntil([&] { return !logic->state().allLocations().isEmpty() && DialogUtils::instance().overlayCount() == 0; },
                  5000);
        return logic;
    }
    Task<QVariant> opened;
};

const QString kTokyo = QStringLiteral("jp-tyo-01_Japan_Tokyo");
const QString kLondon = QStringLiteral("gb-lon-01_United Kingdom_London");
} // namespace

TEST_F(LocationListTest, CatalogueKeepsItsOrderAndTheFirstChoiceFollowsTheStoredValues)
{
    struct Case {
        const char *name;
        ConnectType type;
        std::optional<DropOffPointsResponseArray> stored;
        QString expectedKey;
        bool applyShown;
    };
    // With smart mode the selection is "smart" and Apply stays hidden. A stored location found in
    // the catalogue is preselected by its key. A stored location missing from the catalogue falls
    // back to "smart" and shows Apply.
    const Case cases[] = {
        {"smart", ConnectType::smart(), std::nullopt, QStringLiteral("smart"), false},
        {"stored location in the catalogue", ConnectType::location(), location("jp-tyo-01", "Japan", "Tokyo"), kTokyo, false},
        {"stored location gone", ConnectType::location(), location("xx-gone-01", "Nowhere", "Gone"), QStringLiteral("smart"), true},
    };
    // Cases share storage and GlobalState, so the third case's save replaces the second case's
    // stored location.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GlobalState::instance().connectType = c.type;
        if (c.stored)
            ConnectUtils::saveSelectedLocation(*c.stored);
        LocationListLogic *logic = open();
        ASSERT_NE(logic, nullptr);
        const QStringList all = keys(logic->state().allLocations());
        // The test service's catalogue has eight entries; only the first and last positions are
        // pinned.
        ASSERT_EQ(all.size(), 8);
        EXPECT_EQ(all.first(), kTokyo);    // the featured entries first
        EXPECT_EQ(all.last(), kLondon);    // the closing entries last
        EXPECT_EQ(logic->state().selectedKey(), c.expectedKey);
        // Gives each Linux desktop case its own environment. SetUp saves the four variables listed
        // in kVariables, switches gsettings to its keyfile backend, removes the session bus
        // address and runtime folder, chooses GNOME and clears any gsettings program override;
        // TearDown restores each variable by the same index. gnome() and setGnome() run the real
        // gsettings binary against that backend, while kdeFile() and savedProxyFile() give the
        // paths the proxy code writes and keeps its earlier values in. A case may call
        // useDesktop() again to change the desktop midway.
        EXPECT_EQ(logic->isShowApplyButton(), c.applyShown);
        EXPECT_TRUE(logic->state().isAllExpanded() && logic->state().isFavoriteExpanded());
        // Closes the screen so the next case opens and loads a new one.
        Navigator::instance().back();
    }
}

TEST_F(LocationListTest, ApplySavesTheLatestChoiceAndReturnsTheConnectType)
{
    GlobalState::instance().connectType = ConnectType::smart();
    LocationListLogic *logic = open();
    ASSERT_NE(logic, nullptr);
    EXPECT_FALSE(logic->isShowApplyButton());

    // A choice in the favourite list followed by one in the full list leaves only the second one
    // selected.
    logic->selectInFavoriteLocation(location("sg-sin-01", "Singapore", "Singapore"));
    logic->selectInAllLocationByKey(kLondon);
    EXPECT_FALSE(logic->state().selectedFavorite().has_value()); // only one choice at a time
    EXPECT_TRUE(logic->isShowApplyButton());
    // Apply completes the awaited route with "location" and stores the London entry as the
    // selected location.
    logic->apply();
    EXPECT_EQ(waitFor(std::move(opened)).toString(), QStringLiteral("location"));
    EXPECT_EQ(ConnectUtils::getSelectedLocation().identityKey(), kLondon);
}

TEST_F(LocationListTest, NothingChosenYetAppliesNothing)
{
    // Built directly, not through the navigator, and never loaded, so no choice exists at all.
    LocationListLogic logic;
    EXPECT_FALSE(logic.isShowApplyButton());
    Navigator::instance().toNamed(QStringLiteral("/other")).detach();
    // With nothing chosen, apply neither leaves the route pushed just before nor writes
    // selectedLocation.
    logic.apply();
    EXPECT_EQ(Navigator::instance().currentRoute(), QStringLiteral("/other"));
    EXPECT_FALSE(LocalStorage::hasKey(StorageKey::selectedLocation));
}

TEST_F(LocationListTest, FavouritesAreMatchedByIdentityKeyAndToggledByKey)
{
    LocationListLogic logic;
    // Favourites pair with catalogue entries through the same node_country_city key, built here
    // from znode_code, area and city.
    QList<FavoriteLocationsResponseData> favorites(2);
    favorites[0].znode_code = QStringLiteral("jp-tyo-01");
    favorites[0].area = QStringLiteral("Japan");
    favorites[0].city = QStringLiteral("Tokyo");
    favorites[1].znode_code = QStringLiteral("gb-lon-01");
    favorites[1].area = QStringLiteral("Britain"); // another country text: no match
    favorites[1].city = QStringLiteral("London");
    QList<DropOffPointsResponseArray> catalogue{location("jp-tyo-01", "Japan", "Tokyo"),
                                                location("gb-lon-01", "United Kingdom", "London"),
                                                location("de-fra-01", "Germany", "Frankfurt")};
    catalogue[2].isFavorite = true; // the service's own flag stays
    // Trace: Tokyo matches on all three parts, and London fails on the country text. Frankfurt has
    // no favourite record but keeps its own flag. The result follows catalogue order.
    logic.handleLocations(favorites, catalogue);
    EXPECT_EQ(keys(logic.state().favoriteOffList()),
              (QStringList{kTokyo, QStringLiteral("de-fra-01_Germany_Frankfurt")}));

    // Toggling by key against the stand-in: add, the reload marks it.
    LocationListLogic *screen = open();
    ASSERT_NE(screen, nullptr);
    // Each click goes to the test service and the list reloads; the waits look for London to
    // appear in, then leave, the favourites.
    screen->clickFavorite(kLondon);
    ASSERT_TRUE(spinUntil([&] { return keys(screen->state().favoriteOffList()).contains(kLondon); }, 5000));
    screen->clickFavorite(kLondon);
    EXPECT_TRUE(spinUntil([&] { return !keys(screen->state().favoriteOffList()).contains(kLondon); }, 5000));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

TEST_F(LocationListTest, UnreadableCatalogueGivesAToastAnEmptyListAndSmartMode)
{
    GlobalState::instance().connectType = ConnectType::location();
    ConnectUtils::saveSelectedLocation(location("jp-tyo-01", "Japan", "Tokyo"));
    UserUtils::userModule().mutableValue()->uuid = QStringLiteral("someone-else"); // wrong per-user key
    LocationListLogic logic;
    // Even with connectType location and a stored Tokyo, the expected outcome is an empty list,
    // smart selected and the error toast.
    waitFor(logic.getLocationAndFavoriteList(true, true));
    EXPECT_TRUE(logic.state().allLocations().isEmpty());
    EXPECT_TRUE(logic.state().isSmartSelected());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Get data is empty")));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0); // the loading overlay is gone
}

// Plain TrevoTest without sign-in; LocalStorage has to be initialised before ConnectUtils reads
// from it.
class ConnectUtilsStore : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        waitFor(LocalStorage::init());
    }
};

TEST_F(ConnectUtilsStore, StoredValuesReadBackSafely)
{
    struct Case {
        const char *stored;
        ConnectType type;
    };
    // Known strings map to their types; an unknown or empty value reads as smart.
    for (const Case &c : {Case{"strategy", ConnectType::strategy()}, Case{"location", ConnectType::location()},
                          Case{"bogus", ConnectType::smart()}, Case{"", ConnectType::smart()}}) {
        LocalStorage::setString(StorageKey::connectType, QString::fromLatin1(c.stored));
        EXPECT_EQ(ConnectUtils::getConnectType(), c.type) << c.stored;
    }
    LocalStorage::setString(StorageKey::selectedLocation, QStringLiteral("{not json"));
    // Unparsable JSON gives an entry without node, country or city, whose key comes out as
    // "null_null_null".
    EXPECT_EQ(ConnectUtils::getSelectedLocation().identityKey(), QStringLiteral("null_null_null"));
}
