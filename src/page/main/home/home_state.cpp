/*
 * Exposes the global connect and sign state, the pending browser sign-in, the connect type and the
 * selected location as Qt properties that share one changed signal. Global observables are relayed
 * into changed through subscriptions kept for the object's life. The selected location is copied
 * into m_location by refreshLocation, which runs at construction, on every connect-type change and
 * whenever the controller calls it.
 */
#include "page/main/home/home_state.h"

#include "app_config.h"
#include "connection/connect_utils.h"
#include "global/global_state.h"

namespace {
GlobalState &global() { return GlobalState::instance(); }
} // namespace

HomeState::HomeState(QObject *parent) : QObject(parent)
{
    refreshLocation();
    m_subscriptions.push_back(notifySignal(global().connectState, this, &HomeState::changed));
    m_subscriptions.push_back(notifySignal(global().signState, this, &HomeState::changed));
    m_subscriptions.push_back(notifySignal(global().browserSignInPending, this, &HomeState::changed));
    // A new connect type can mean a new selected location, so the copy is refreshed, which also
    // emits changed.
    m_subscriptions.push_back(global().connectType.listen([this](const ConnectType &) { refreshLocation(); }));
}

QString HomeState::connectState() const { return global().connectState().name(); }
bool HomeState::signedIn() const { return global().isSignIn(); }
bool HomeState::browserSignInPending() const { return global().browserSignInPending(); }
QString HomeState::connectType() const { return global().connectType().text(); }
QVariantMap HomeState::location() const { return m_location; }

QString HomeState::stateText() const
{
    return AppConfig::instance().environment().appName + QStringLiteral(" is ") +
           (global().isConnected() ? QStringLiteral("on") : QStringLiteral("off"));
}

bool HomeState::showSignBlocked() const { return !global().isSignIn() && global().browserSignInPending(); }

void HomeState::refreshLocation()
{
    const DropOffPointsResponseArray selected = ConnectUtils::getSelectedLocation();
    // Missing fields become empty strings, so the screen gets all three keys.
    m_location = QVariantMap{{QStringLiteral("country"), selected.country.value_or(QString())},
                             {QStringLiteral("iconUrl"), selected.iconUrl.value_or(QString())},
                             {QStringLiteral("routerName"), selected.routerName.value_or(QString())}};
    emit changed();
}
