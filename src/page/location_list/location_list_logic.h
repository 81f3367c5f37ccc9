#pragma once
#include "common/task.h"
#include "module/favorite_locations_response_entity.h"
#include "page/location_list/location_list_state.h"

#include <QObject>

// Controller of the location list screen: the catalogue merged with the
// favourites, the choice between smart mode and one location, Apply, and
// favourite toggling. Created anew on every visit of the screen.
class LocationListLogic : public QObject {
    Q_OBJECT
    // Whether applying would change anything (the apply button shows then).
    Q_PROPERTY(bool showApply READ isShowApplyButton NOTIFY showApplyChanged)

public:
    explicit LocationListLogic(QObject *parent = nullptr);

    LocationListState &state() { return *m_state; }

    Q_INVOKABLE void onReady();
    Task<void> getLocationAndFavoriteList(bool isExpanded = false, bool isShowLoading = false);
    // The catalogue; empty (with a toast) when it cannot be fetched or read.
    Task<QList<DropOffPointsResponseArray>> getLocationList();
    Task<std::optional<QList<FavoriteLocationsResponseData>>> getFavoriteLocation();

    void getOffPointSuccess(QList<DropOffPointsResponseArray> locations,
                            const std::optional<QList<FavoriteLocationsResponseData>> &favorites);
    void handleLocations(const std::optional<QList<FavoriteLocationsResponseData>> &favorites,
                         QList<DropOffPointsResponseArray> locations);
    void handleSelected();

    Q_INVOKABLE void selectSmart();
    void selectInAllLocation(const DropOffPointsResponseArray &location);
    void selectInFavoriteLocation(const DropOffPointsResponseArray &location);
    // The view's taps name rows by identity key.
    Q_INVOKABLE void selectInAllLocationByKey(const QString &key);
    Q_INVOKABLE void selectInFavoriteLocationByKey(const QString &key);

    // Toggles the favourite of the row with this identity key. A key, not a
    // list index: a reload in between may have shifted the rows.
    Q_INVOKABLE void clickFavorite(const QString &key);
    Task<void> addFavorite(DropOffPointsResponseArray location);
    Task<void> deleteFavorite(DropOffPointsResponseArray location);

    Q_INVOKABLE bool isShowApplyButton() const;
    Q_INVOKABLE void apply();
    static bool isSameLocation(const OptionalLocation &a, const DropOffPointsResponseArray &b);

    // Opens or closes panel 0 (favourites) or 1 (all locations).
    Q_INVOKABLE void togglePanel(int index, bool isOpen);

signals:
    void showApplyChanged();

private:
    std::optional<DropOffPointsResponseArray> findByKey(const QList<DropOffPointsResponseArray> &list,
                                                        const QString &key) const;

    LocationListState *m_state;
    bool m_needInitSelection = true;
    int m_loadGeneration = 0; // only the newest of overlapping reloads is applied
};
