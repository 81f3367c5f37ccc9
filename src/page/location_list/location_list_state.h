#pragma once
#include "common/observable.h"
#include "module/drop_off_points_response_entity.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <optional>
#include <vector>

using OptionalLocation = std::optional<DropOffPointsResponseArray>;

// State of the location list screen. At most one of the three choices is set.
// The view reads the lists as rows ({key, country, city, iconUrl, isFavorite})
// and the choice as one key ("smart", a location's identity key, or "").
class LocationListState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSmartSelected READ smartSelected NOTIFY choiceChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY choiceChanged)
    // The choice of each panel: a location shows its mark only where it was chosen.
    Q_PROPERTY(QString selectedFavoriteKey READ selectedFavoriteKey NOTIFY choiceChanged)
    Q_PROPERTY(QString selectedLocationKey READ selectedLocationKey NOTIFY choiceChanged)
    Q_PROPERTY(bool isFavoriteExpanded READ favoriteExpanded NOTIFY panelsChanged)
    Q_PROPERTY(bool isAllExpanded READ allExpanded NOTIFY panelsChanged)
    Q_PROPERTY(QVariantList allLocationRows READ allLocationRows NOTIFY listsChanged)
    Q_PROPERTY(QVariantList favoriteRows READ favoriteRows NOTIFY listsChanged)

public:
    explicit LocationListState(QObject *parent = nullptr);

    Observable<bool> isSmartSelected{false};
    Observable<OptionalLocation> selectedFavorite;
    Observable<OptionalLocation> selectedLocation;
    Observable<bool> isFavoriteExpanded{false};
    Observable<bool> isAllExpanded{false};
    Observable<QList<DropOffPointsResponseArray>> allLocations;
    Observable<QList<DropOffPointsResponseArray>> favoriteOffList;

    bool smartSelected() const { return isSmartSelected(); }
    QString selectedKey() const;
    QString selectedFavoriteKey() const { return selectedFavorite() ? selectedFavorite()->identityKey() : QString(); }
    QString selectedLocationKey() const { return selectedLocation() ? selectedLocation()->identityKey() : QString(); }
    // The row's name: the city alone when it equals the country, else the
    // country with ", city" when there is a city.
    static QString displayName(const DropOffPointsResponseArray &location);
    bool favoriteExpanded() const { return isFavoriteExpanded(); }
    bool allExpanded() const { return isAllExpanded(); }
    QVariantList allLocationRows() const { return rows(allLocations()); }
    QVariantList favoriteRows() const { return rows(favoriteOffList()); }

signals:
    void choiceChanged();
    void panelsChanged();
    void listsChanged();

private:
    static QVariantList rows(const QList<DropOffPointsResponseArray> &locations);
    std::vector<Subscription> m_subscriptions;
};
