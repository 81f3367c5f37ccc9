/*
 * Holds the about screen's observable values and derived flags. The proxy setting starts forced on
 * when proxy mode is fixed, and otherwise comes from storage. Changes to version, isUseProxy and
 * the global connect state are re-emitted as the Qt signals the properties notify.
 */
#include "page/about/about_state.h"

#include "app_config.h"
#include "connection/linux/linux_core_control.h"
#include "global/global_state.h"
#include "platform/platform.h"
#include "tools/local_storage/local_storage.h"

AboutState::AboutState(QObject *parent) : QObject(parent)
{
    isUseProxy.mutableValue() = proxyModeFixed() || LocalStorage::getBool(StorageKey::isUseProxy);
    // The subscriptions are kept in m_subscriptions, so the forwarding lasts as long as this
    // object.
    m_subscriptions.push_back(notifySignal(version, this, &AboutState::versionChanged));
    m_subscriptions.push_back(notifySignal(isUseProxy, this, &AboutState::isUseProxyChanged));
    m_subscriptions.push_back(
        notifySignal(GlobalState::instance().connectState, this, &AboutState::proxySwitchEnabledChanged));
}

bool AboutState::proxyRowShown() const { return Platform::isWindows() || Platform::isLinux(); }

bool AboutState::proxyModeFixed() const { return Platform::isLinux() && !LinuxCoreControl::adapterModeAvailable(); }

// Not only while connected: a start or a rebuild in progress reads the
// setting too, so it may change only while nothing runs.
bool AboutState::proxySwitchEnabled() const { return !proxyModeFixed() && GlobalState::instance().isUnConnected(); }

QString AboutState::appName() const { return AppConfig::instance().environment().appName; }

QString AboutState::legalNotice() const { return AppConfig::instance().environment().legalNotice; }
