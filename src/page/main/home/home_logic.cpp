/*
 * Drives the home screen's connect button. Taps and location choices become one of three sequences
 * (connect, stop, reload), run through runExclusive, which lets only one run at a time. Each
 * sequence carries a Ticket holding the value of m_ticket when it began. A sign-out, a newer
 * sequence or the time limit advances m_ticket, and after each await a sequence whose ticket no
 * longer matches returns without changing the connect state. The connect-state listener runs a
 * single-shot timer over the waiting states, and onTimeLimit ends a wait that lasts too long.
 * Failures end in connectFail, which sets the global state back to unConnected.
 */
#include "page/main/home/home_logic.h"

#include "common/async.h"
#include "connection/connect_utils.h"
#include "connection/core_control.h"
#include "connection/dbutils.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "module/invite_register_response_entity.h"
#include "network/request/base_client_user_api.h"
#include "network/request/group_rule_api.h"
#include "network/request/ip_info_api.h"
#include "network/request/pick_up_point_api.h"
#include "platform/client/client_manager.h"
#include "platform/platform.h"
#include "session/event_utils.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"
#include "tools/navigator.h"
#include "tools/network_utils.h"
#include "tools/toast_utils.h"

// Empty until start-up assigns them; each call in this file checks them first.
std::function<void()> HomeLogic::openBrowserSignIn;
std::function<void()> HomeLogic::startVersionCheck;

namespace {
GlobalState &global() { return GlobalState::instance(); }
void showConnectFail() { ToastUtils::show(Messages::tr(QStringLiteral("connectFail"))); }
} // namespace

// A ticket counts only while its controller lives, no later ticket has been issued or the counter
// bumped, and the user is still signed in. For example, a sequence started with 4 is stale once a
// sign-out moves m_ticket to 5.
bool HomeLogic::Ticket::valid() const { return logic && number == logic->m_ticket && global().isSignIn(); }

HomeLogic::HomeLogic(QObject *parent) : QObject(parent), m_state(new HomeState(this))
{
    // Sign-in starts the post-sign-in work. Every other sign state advances the counter.
    m_signSubscription = global().signState.listen([this](const SignState &state) {
        if (state == SignState::signIn()) {
            writeOperationLog(QStringLiteral("signState == SignState.signIn"));
            postSignInStart().detach();
        } else {
            ++m_ticket; // a sequence still waiting must not go on for nobody
        }
    });
    m_connectSubscription = global().connectState.listen([this](const ConnectState &state) { onConnectStateChanged(state); });
    // Single-shot: one limit per stretch of waiting, started and stopped by onConnectStateChanged.
    m_limit.setSingleShot(true);
    QObject::connect(&m_limit, &QTimer::timeout, this, &HomeLogic::onTimeLimit);
}

HomeLogic::~HomeLogic() = default; // the subscriptions end with their members

void HomeLogic::onReady()
{
    writeOperationLog(QStringLiteral("show home view"));
    // Covers a session that is already signed in when the screen appears; later sign-ins arrive
    // through the sign-state listener.
    if (global().isSignIn()) {
        writeOperationLog(QStringLiteral("signed"));
        postSignInStart().detach();
    }
}

Task<void> HomeLogic::postSignInStart()
{
    const NetResponse response = co_await BaseClientUserApi::instance().getInviteDesc();
    // The sign state is checked again after the request, so invite data fetched for a user who has
    // since signed out is dropped.
    if (response.isSuccess() && global().isSignIn()) {
        try {
            // A body that fromJson cannot parse is only logged, and inviteInfo keeps its previous
            // value.
            global().inviteInfo = InviteRegisterResponseEntity::fromJson(response.data.value_or(Json())).data;
        } catch (const std::exception &e) {
            writeOperationLog(QStringLiteral("invite description unreadable: ") + QString::fromUtf8(e.what()));
        }
    }
    // Runs whatever the invite request returned, success or not.
    if (startVersionCheck)
        startVersionCheck();
}

void HomeLogic::clickLocation() { _clickLocation().detach(); }

Task<void> HomeLogic::_clickLocation()
{
    if (!global().isSignIn()) {
        if (openBrowserSignIn)
            openBrowserSignIn();
        co_return;
    }
    // A rebuild in progress is as busy as a first start.
    if (global().isConnecting() || global().isReloadConnect())
        co_return;
    // The guard notices if this controller is destroyed while the location list is open; that
    // await lasts as long as the user stays on the list.
    QPointer<HomeLogic> self(this);
    const QVariant result = co_await Navigator::instance().toNamed(QStringLiteral("/locationList"));
    // An invalid or empty result means the list was left without a choice, so nothing is switched.
    if (!self || !result.isValid() || result.toString().isEmpty())
        co_return;
    const QString type = result.toString();
    if (type == QLatin1String("location"))
        writeOperationLog(QStringLiteral("select location is ") + ConnectUtils::getSelectedLocation().toString());
    // The stored location is re-read before switching, so the screen shows the new choice even
    // when no sequence starts.
    m_state->refreshLocation();
    switchConnectType(type);
}

void HomeLogic::openSignIn() { Navigator::instance().toNamed(QStringLiteral("/signIn")).detach(); }

void HomeLogic::clickConnect()
{
    writeOperationLog(QStringLiteral("clickConnect"));
    if (global().isSignIn()) {
        connect().detach();
        return;
    }
    writeOperationLog(QStringLiteral("unsign in to sign in"));
    // Without a browser sign-in wired, the e-mail sign-in screen is the fallback.
    if (openBrowserSignIn)
        openBrowserSignIn();
    else
        Navigator::instance().toNamed(QStringLiteral("/signIn")).detach();
}

Task<void> HomeLogic::connect()
{
    if (isSequenceRunning())
        co_return; // a tap during a running sequence
    // Only the two settled states act: unConnected starts a connection, connected stops it.
    if (global().isUnConnected())
        co_await readyConnect();
    else if (global().isConnected())
        co_await stopConnect();
    // connecting or reloadConnect: nothing
}

// Pre-increment: each new ticket is unique and at once makes every earlier ticket stale.
HomeLogic::Ticket HomeLogic::newTicket() { return Ticket{this, ++m_ticket}; }

Task<void> HomeLogic::runExclusive(Task<void> (HomeLogic::*sequence)(Ticket), const char *name)
{
    if (isSequenceRunning())
        co_return;
    QPointer<HomeLogic> self(this);
    const Ticket ticket = newTicket();
    // Marks the new ticket as running, so isSequenceRunning stays true until the sequence ends or
    // its ticket goes stale.
    m_runningTicket = ticket.number;
    try {
        co_await (this->*sequence)(ticket);
    } catch (const std::exception &e) {
        writeOperationLog(QString::fromLatin1(name) + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()),
                          LogLevel::error);
        // A stale sequence's failure is only logged; the toast and the reset are left to whatever
        // now holds the current ticket.
        if (ticket.valid()) {
            showConnectFail();
            connectFail();
        }
    }
    // Cleared only if no newer sequence has taken over meanwhile. For example, ticket 4 goes
    // stale, sequence 6 starts and sets m_runningTicket to 6, and when 4 ends it leaves 6 in
    // place. The pointer check avoids touching a destroyed controller.
    if (self && self->m_runningTicket == ticket.number)
        self->m_runningTicket = 0;
}

Task<void> HomeLogic::readyConnect() { co_await runExclusive(&HomeLogic::readyConnectSequence, "readyConnect"); }
Task<void> HomeLogic::stopConnect() { co_await runExclusive(&HomeLogic::stopSequence, "stopConnect"); }
Task<void> HomeLogic::updateConnect() { co_await runExclusive(&HomeLogic::updateSequence, "updateConnect"); }
// Takes the current ticket number without issuing one or marking itself running, so it neither
// makes other sequences stale nor blocks them.
Task<void> HomeLogic::_startConnected() { co_await startSequence(Ticket{this, m_ticket}); }

Task<void> HomeLogic::readyConnectSequence(Ticket ticket)
{
    const bool allowed = co_await BaseClientUserApi::instance().checkRegionalAvailability();
    if (!allowed || !ticket.valid())
        co_return; // the check showed its own message; the state stays
    // Throws where the platform has no client: such a build cannot connect.
    if (NetworkUtils::isVpnActive(ClientManager::client().getOtherVpnList()))
        ToastUtils::show(Messages::tr(QStringLiteral("otherVpnOpen")));
    // Setting connecting starts the time limit through onConnectStateChanged; the limit also
    // covers the config fetch below.
    global().connectState = ConnectState::connecting();
    const bool fetched = co_await getConfigAndRules();
    // A stale sequence returns here without touching connectState.
    if (!ticket.valid())
        co_return;
    // A failed fetch resets to unConnected without a toast of its own.
    if (!fetched) {
        connectFail();
        co_return;
    }
    co_await startSequence(ticket);
}

Task<bool> HomeLogic::getConfigAndRules()
{
    QPointer<HomeLogic> self(this);
    const auto ipInfo = co_await IpInfoAPi::instance().getIpInfoAsync();
    if (!ipInfo)
        co_return false;
    // Falls back to CN when the lookup has no country code or an empty one.
    QString country = QStringLiteral("CN");
    if (ipInfo->country_code && !ipInfo->country_code->isEmpty())
        country = *ipInfo->country_code;
    // The event gets the raw code, empty when it is missing rather than the CN fallback, and it is
    // not awaited.
    EventUtils::setDeviceInfoEvent(ipInfo->endIP.value_or(QString()), ipInfo->country_code.value_or(QString())).detach();
    // Both requests use the same country and are awaited together; if either fails, the whole
    // fetch fails.
    auto [config, rules] = co_await whenAll(PickUpPointApi::instance().getPickUpPointConfigAsync(country),
                                            GroupRuleApi::instance().getRuleListAsync(country));
    if (!config || !rules)
        co_return false; // the caches keep their earlier values
    if (!self || !global().isSignIn())
        co_return false; // signed out meanwhile: nothing of this user is kept
    // Written only after both results arrived and the user is still signed in, so the two caches
    // are replaced together.
    ConnectUtils::currentPickUpPointConfig = std::move(config);
    ConnectUtils::currentGroupRule = std::move(rules);
    co_return true;
}

Task<void> HomeLogic::startSequence(Ticket ticket)
{
    // The connect database is restored from the assets copy before the configuration is built.
    co_await DBUtils::instance().copyAssetsFile(DBUtils::dbFilePathConnect(), DBUtils::dbFilePathAssets);
    if (!ticket.valid())
        co_return;
    // The type is read at this point, so a type switched while the sequence waited is the one
    // used.
    const bool written = co_await ConnectUtils::handleConfig(global().connectType());
    if (!ticket.valid())
        co_return;
    if (!written) {
        showConnectFail();
        connectFail();
        co_return;
    }
    co_await CoreControl::instance().startConnect();
    // A stale start whose core did not come up needs no undo; only a running core is closed.
    if (!ticket.valid() && global().isConnected()) {
        // Signed out or over time while the core came up: take it down again.
        co_await CoreControl::instance().closeConnect();
        global().connectState = ConnectState::unConnected();
    }
}

// Only resets the state; callers that want the user told show the toast themselves.
void HomeLogic::connectFail() { global().connectState = ConnectState::unConnected(); }

Task<void> HomeLogic::stopSequence(Ticket)
{
    // Nothing to stop when already unConnected, for example after the time limit has reset the
    // state.
    if (global().isUnConnected())
        co_return;
    DialogUtils::showLoading();
    const bool stopped = co_await CoreControl::instance().closeConnect();
    // Keeps the loading overlay up for half a second after the close returns.
    co_await delay(500);
    DialogUtils::dismissDialog();
    if (!stopped) {
        // The core may still run: say so rather than show "off".
        writeOperationLog(QStringLiteral("stopConnect: the core did not confirm the stop"), LogLevel::error);
        showConnectFail();
        co_return;
    }
    // The stop event is sent only when the core confirmed the stop.
    EventUtils::setStopAccelerateEvent().detach();
    // Left alone inside updateSequence, whose reloadConnect state must last until the restart.
    if (!global().isConnecting() && !global().isReloadConnect())
        global().connectState = ConnectState::unConnected();
}

Task<void> HomeLogic::updateSequence(Ticket ticket)
{
    // On Windows the core is stopped and started again under reloadConnect. Elsewhere the running
    // core takes the new configuration in place, and the connect state is not changed.
    if (Platform::isWindows()) {
        global().connectState = ConnectState::reloadConnect();
        // stopSequence ignores the ticket; the check after it prevents the restart if the time
        // limit or a sign-out came meanwhile.
        co_await stopSequence(ticket);
        if (!ticket.valid())
            co_return;
        co_await startSequence(ticket);
        co_return;
    }
    const bool written = co_await ConnectUtils::handleConfig(global().connectType());
    if (!ticket.valid())
        co_return;
    // Short-circuit: updateConnect is not called when writing the configuration failed. Either
    // failure only warns, and the state stays as it was.
    if (!written || !co_await CoreControl::instance().updateConnect()) {
        writeOperationLog(QStringLiteral("updateConnect: the new configuration was not applied"), LogLevel::error);
        showConnectFail();
    }
}

// fromStored turns the location list's text result into a type.
void HomeLogic::switchConnectType(const QString &typeText) { switchConnectType(ConnectType::fromStored(typeText)); }

void HomeLogic::switchConnectType(const ConnectType &type)
{
    // Passing through none means that choosing the current type again still assigns a different
    // value.
    global().connectType = ConnectType::none();
    global().connectType = type;
    // Saved before the running check, so the choice persists even when nothing starts now.
    ConnectUtils::saveConnectType(type);
    if (isSequenceRunning())
        return; // the running sequence builds with the type current when it gets there
    // connecting or reloadConnect with no running sequence starts nothing either.
    if (global().isUnConnected())
        readyConnect().detach();
    else if (global().isConnected())
        updateConnect().detach();
}

void HomeLogic::onConnectStateChanged(const ConnectState &state)
{
    // Both waiting states share one timer, so moving from connecting to reloadConnect keeps the
    // running limit instead of restarting it.
    const bool waiting = state == ConnectState::connecting() || state == ConnectState::reloadConnect();
    if (waiting && !m_limit.isActive())
        m_limit.start(m_limitMs);
    else if (!waiting)
        m_limit.stop();
}

void HomeLogic::onTimeLimit()
{
    // The timer can fire after the state has settled; then there is nothing to end.
    if (!global().isConnecting() && !global().isReloadConnect())
        return;
    writeOperationLog(QStringLiteral("connect time limit reached; stopping"), LogLevel::error);
    ++m_ticket; // the sequence that is still waiting is over
    // Not awaited: the state is reset at once, even if the core is slow to stop.
    CoreControl::instance().closeConnect().detach();
    showConnectFail();
    connectFail();
}
