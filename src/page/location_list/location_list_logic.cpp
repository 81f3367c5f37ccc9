/*
 * Loads the drop-off catalogue and the favourites together, marks favourites in the catalogue and
 * writes both lists into LocationListState, which the view reads. The first load picks the initial
 * choice from the stored location or smart mode; reloads after each favourite add or delete keep
 * the user's choice. Coroutines use a QPointer to notice that this object was destroyed while they
 * were suspended.
 */
#include "page/location_list/location_list_logic.h"

#include "common/async.h"
#include "connection/connect_utils.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "network/request/base_client_user_api.h"
#include "network/request/drop_off_point_api.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"

#include <QPointer>
#include <QSet>

LocationListLogic::LocationListLogic(QObject *parent) : QObject(parent), m_state(new LocationListState(this))
{
    // Every change of any of the three choice fields re-emits showApplyChanged, so showApply is
    // re-read after each select call.
    connect(m_state, &LocationListState::choiceChanged, this, &LocationListLogic::showApplyChanged);
}

// The first load shows the loading dialog and opens both panels afterwards.
void LocationListLogic::onReady() { getLocationAndFavoriteList(true, true).detach(); }

Task<void> LocationListLogic::getLocationAndFavoriteList(bool isExpanded, bool isShowLoading)
{
    // self turns null if this object is destroyed while the requests are pending, and the
    // generation is taken before the await so a superseded call can recognise itself afterwards.
    QPointer<LocationListLogic> self(this);
    const int generation = ++m_loadGeneration;
    if (isShowLoading)
        DialogUtils::showLoading();
    // whenAll resumes only after both requests finished; the loading dialog is dismissed even when
    // the result is then dropped.
    auto [locations, favorites] = co_await whenAll(getLocationList(), getFavoriteLocation());
    if (isShowLoading)
        DialogUtils::dismissDialog();
    if (!self || generation != self->m_loadGeneration)
        co_return; // the screen closed, or a newer reload is under way
    self->getOffPointSuccess(std::move(locations), favorites);
    // Only opens panels; a call with isExpanded false leaves them as the user set them.
    if (isExpanded) {
        self->m_state->isAllExpanded = true;
        self->m_state->isFavoriteExpanded = true;
    }
}

Task<QList<DropOffPointsResponseArray>> LocationListLogic::getLocationList()
{
    // Only std::exception is caught here; exceptions of other types propagate to the caller.
    try {
        co_return co_await DropOffPointApi::instance().getDropOffPointList();
    } catch (const std::exception &e) {
        // A catalogue that cannot be deciphered or read counts as none.
        writeOperationLog(QStringLiteral("location catalogue unreadable: ") + QString::fromUtf8(e.what()));
        ToastUtils::show(Messages::tr(QStringLiteral("networkDataIsNull")));
    }
    co_return QList<DropOffPointsResponseArray>{};
}

Task<std::optional<QList<FavoriteLocationsResponseData>>> LocationListLogic::getFavoriteLocation()
{
    co_return co_await BaseClientUserApi::instance().getFavoriteLocationList();
}

void LocationListLogic::getOffPointSuccess(QList<DropOffPointsResponseArray> locations,
                                           const std::optional<QList<FavoriteLocationsResponseData>> &favorites)
{
    // Lists first, then the selection, because handleSelected looks the stored location up in the
    // new allLocations.
    handleLocations(favorites, std::move(locations));
    handleSelected();
}

void LocationListLogic::handleLocations(const std::optional<QList<FavoriteLocationsResponseData>> &favorites,
                                        QList<DropOffPointsResponseArray> locations)
{
    // An empty catalogue clears both lists, favourites included, since favourites are shown only
    // as catalogue entries.
    if (locations.isEmpty()) {
        m_state->allLocations = QList<DropOffPointsResponseArray>{};
        m_state->favoriteOffList = QList<DropOffPointsResponseArray>{};
        return;
    }
    if (!favorites || favorites->isEmpty()) {
        m_state->favoriteOffList = QList<DropOffPointsResponseArray>{};
    } else {
        QSet<QString> keys;
        for (const auto &favorite : *favorites)
            keys.insert(favorite.identityKey());
        // Example: favourite keys {A} and catalogue [A, B with isFavorite true from the service,
        // C] give favourites [A, B] and all [A, B, C] with A now marked; order follows the
        // catalogue.
        QList<DropOffPointsResponseArray> marked;
        for (auto &location : locations) {
            if (keys.contains(location.identityKey()))
                location.isFavorite = true; // others keep what the service sent
            if (location.isFavorite.value_or(false))
                marked << location;
        }
        m_state->favoriteOffList = marked;
    }
    // allLocations holds the marked copies, so clickFavorite reads the merged isFavorite flag.
    m_state->allLocations = locations;
}

void LocationListLogic::handleSelected()
{
    // Only the first load per object chooses; reloads after favourite changes keep the current
    // choice.
    if (!m_needInitSelection)
        return;
    m_needInitSelection = false;
    // The stored location counts only in location mode and only while it is still in the
    // catalogue; the catalogue's copy is selected, otherwise smart mode.
    const auto stored = findByKey(m_state->allLocations(), ConnectUtils::getSelectedLocation().identityKey());
    if (GlobalState::instance().isLocationType() && stored)
        selectInAllLocation(*stored);
    else
        selectSmart();
}

void LocationListLogic::selectSmart()
{
    // Each select method assigns all three fields, so only one choice stays set.
    m_state->selectedLocation = std::nullopt;
    m_state->selectedFavorite = std::nullopt;
    m_state->isSmartSelected = true;
}

void LocationListLogic::selectInAllLocation(const DropOffPointsResponseArray &location)
{
    m_state->isSmartSelected = false;
    m_state->selectedLocation = location;
    m_state->selectedFavorite = std::nullopt;
}

void LocationListLogic::selectInFavoriteLocation(const DropOffPointsResponseArray &location)
{
    m_state->isSmartSelected = false;
    m_state->selectedLocation = std::nullopt;
    m_state->selectedFavorite = location;
}

void LocationListLogic::selectInAllLocationByKey(const QString &key)
{
    // An unknown key, such as one from a list a reload replaced, selects nothing and keeps the old
    // choice.
    if (const auto location = findByKey(m_state->allLocations(), key))
        selectInAllLocation(*location);
}

void LocationListLogic::selectInFavoriteLocationByKey(const QString &key)
{
    if (const auto location = findByKey(m_state->favoriteOffList(), key))
        selectInFavoriteLocation(*location);
}

void LocationListLogic::clickFavorite(const QString &key)
{
    // Looked up in allLocations, which also holds every favourite row, so taps from either panel
    // are found; the merged isFavorite decides between delete and add.
    const auto location = findByKey(m_state->allLocations(), key);
    if (!location)
        return;
    if (location->isFavorite.value_or(false))
        deleteFavorite(*location).detach();
    else
        addFavorite(*location).detach();
}

Task<void> LocationListLogic::addFavorite(DropOffPointsResponseArray location)
{
    // Taken by value so the location lives in the coroutine frame across the await. The response
    // is not checked: the lists are reloaded in any case, without their own dialog or reopening
    // panels, and this dialog is dismissed once the reload has started, even if this object is
    // gone.
    QPointer<LocationListLogic> self(this);
    DialogUtils::showLoading();
    // Absent fields are sent as empty strings.
    const NetResponse ignored = co_await BaseClientUserApi::instance().addFavoriteLocation(
        location.ZNodeCode.value_or(QString()), location.country.value_or(QString()), location.city.value_or(QString()));
    (void)ignored;
    if (self)
        self->getLocationAndFavoriteList().detach();
    DialogUtils::dismissDialog();
}

Task<void> LocationListLogic::deleteFavorite(DropOffPointsResponseArray location)
{
    QPointer<LocationListLogic> self(this);
    DialogUtils::showLoading();
    // Same flow as addFavorite; only the ZNodeCode names the favourite to delete.
    const NetResponse ignored = co_await BaseClientUserApi::instance().deleteFavorite(location.ZNodeCode.value_or(QString()));
    (void)ignored;
    if (self)
        self->getLocationAndFavoriteList().detach();
    DialogUtils::dismissDialog();
}

bool LocationListLogic::isShowApplyButton() const
{
    const bool anyChoice = m_state->isSmartSelected() || m_state->selectedLocation() || m_state->selectedFavorite();
    if (!anyChoice)
        return false; // nothing to apply before the first load
    // Smart mode: smart chosen gives false, any location chosen gives true.
    if (GlobalState::instance().isSmartType())
        return !m_state->isSmartSelected();
    // Location mode: a chosen location that isSame as the stored one gives false, a different one
    // gives true.
    const DropOffPointsResponseArray stored = ConnectUtils::getSelectedLocation();
    if (m_state->selectedLocation())
        return !m_state->selectedLocation()->isSame(stored);
    if (m_state->selectedFavorite())
        return !m_state->selectedFavorite()->isSame(stored);
    // Reached only when smart is chosen in location mode, where applying would switch modes.
    return m_state->isSmartSelected();
}

void LocationListLogic::apply()
{
    // Smart mode saves nothing; only the mode's text is passed to Navigator::back.
    if (m_state->isSmartSelected()) {
        Navigator::instance().back(ConnectType::smart().text());
        return;
    }
    // The favourite is preferred; through the select methods only one of the two is set anyway.
    const OptionalLocation choice = m_state->selectedFavorite() ? m_state->selectedFavorite() : m_state->selectedLocation();
    if (!choice)
        return; // nothing chosen yet
    ConnectUtils::saveSelectedLocation(*choice);
    Navigator::instance().back(ConnectType::location().text());
}

bool LocationListLogic::isSameLocation(const OptionalLocation &a, const DropOffPointsResponseArray &b)
{
    // An empty choice matches nothing.
    return a && a->isSame(b);
}

void LocationListLogic::togglePanel(int index, bool isOpen)
{
    // The panel ends up opposite to isOpen; for example, isOpen true closes it. Indices other than
    // 0 and 1 change nothing.
    if (index == 0)
        m_state->isFavoriteExpanded = !isOpen;
    else if (index == 1)
        m_state->isAllExpanded = !isOpen;
}

std::optional<DropOffPointsResponseArray> LocationListLogic::findByKey(const QList<DropOffPointsResponseArray> &list,
                                                                       const QString &key) const
{
    // Linear scan; the first row with the key is returned as a copy, and no match gives
    // std::nullopt.
    for (const auto &location : list) {
        if (location.identityKey() == key)
            return location;
    }
    return std::nullopt;
}
