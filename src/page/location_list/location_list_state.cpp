/*
 * Wires each observable to the signal of the properties that depend on it: choice fields to
 * choiceChanged, panel flags to panelsChanged, lists to listsChanged. The getters build their
 * values on every read: the selected key from the choice, the rows as QVariantMaps from the lists.
 */
#include "page/location_list/location_list_state.h"

#include <QVariantMap>

LocationListState::LocationListState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(isSmartSelected, this, &LocationListState::choiceChanged));
    m_subscriptions.push_back(notifySignal(selectedFavorite, this, &LocationListState::choiceChanged));
    m_subscriptions.push_back(notifySignal(selectedLocation, this, &LocationListState::choiceChanged));
    m_subscriptions.push_back(notifySignal(isFavoriteExpanded, this, &LocationListState::panelsChanged));
    m_subscriptions.push_back(notifySignal(isAllExpanded, this, &LocationListState::panelsChanged));
    m_subscriptions.push_back(notifySignal(allLocations, this, &LocationListState::listsChanged));
    m_subscriptions.push_back(notifySignal(favoriteOffList, this, &LocationListState::listsChanged));
}

QString LocationListState::selectedKey() const
{
    // Checked in this order. With one choice set, as the logic keeps it, the order does not
    // matter, and none set gives an empty string.
    if (isSmartSelected())
        return QStringLiteral("smart");
    if (selectedLocation())
        return selectedLocation()->identityKey();
    if (selectedFavorite())
        return selectedFavorite()->identityKey();
    return {};
}

QVariantList LocationListState::rows(const QList<DropOffPointsResponseArray> &locations)
{
    QVariantList list;
    for (const auto &location : locations) {
        // Besides the fields named on the class, each row carries the display name and routerName;
        // absent optional fields become empty strings or false.
        list << QVariantMap{{QStringLiteral("key"), location.identityKey()},
                            {QStringLiteral("country"), location.country.value_or(QString())},
                            {QStringLiteral("city"), location.city.value_or(QString())},
                            {QStringLiteral("iconUrl"), location.iconUrl.value_or(QString())},
                            {QStringLiteral("isFavorite"), location.isFavorite.value_or(false)},
                            {QStringLiteral("name"), displayName(location)},
                            {QStringLiteral("routerName"), location.routerName.value_or(QString())}};
    }
    return list;
}

QString LocationListState::displayName(const DropOffPointsResponseArray &location)
{
    const QString country = location.country.value_or(QString());
    const QString city = location.city.value_or(QString());
    // Compares the optionals themselves, so two absent fields are also equal and give an empty
    // name. Country X with city Y gives "X, Y", city absent gives "X", both X gives "X".
    if (location.country == location.city)
        return city;
    return city.isEmpty() ? country : country + QStringLiteral(", ") + city;
}
