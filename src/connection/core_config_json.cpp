// The JSON form of the core's configuration ("config.yaml" on Windows and
// macOS): the service's own key style, numbers the core reads as text written
// as text, and the proxy password enciphered for the Windows core.

#include "connection/connect_utils.h"
#include "connection/core_config_steps.h"
#include "platform/platform.h"
#include "session/event_utils.h"
#include "session/user_utils.h"
#include "tools/device_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/logger/logger_manager.h"

// Empty until start-up assigns it; interfaceNameOrEmpty() treats an empty function as a failed
// lookup.
std::function<Task<QString>()> ConnectUtils::defaultInterfaceName;

namespace {
// Keeps absence while turning a number into text: 30 becomes "30", and an absent number stays
// absent, for fields the core reads as text.
std::optional<QString> asText(const std::optional<qint64> &number)
{
    return number ? std::optional<QString>(QString::number(*number)) : std::nullopt;
}

// The password comes from the caller (the token, enciphered or not), never from the service
// answer. When proxyPort() yields no value, the port field stays unset.
ConnectConfigProxies toConnectConfigProxy(const PickUpPointConfigResponseDataProxies &proxy, const QString &password)
{
    ConnectConfigProxies out;
    out.alpn = proxy.alpn;
    out.name = proxy.name;
    out.password = password;
    if (const auto port = CoreConfigSteps::proxyPort(proxy))
        out.port = QString::number(*port);
    out.routerId = proxy.routerId;
    out.routerLevel = asText(proxy.routerLevel);
    out.server = proxy.server;
    out.skipCertVerify = proxy.skipCertVerify;
    // The smux block is copied only when the service sent one; its numbers become text through
    // asText().
    if (proxy.smux) {
        ConnectConfigProxiesSmux smux;
        smux.enable = proxy.smux->enable;
        smux.concurrency = asText(proxy.smux->concurrency);
        smux.idleTimeout = asText(proxy.smux->idleTimeout);
        out.smux = smux;
    }
    out.sni = proxy.sni;
    out.source = proxy.source;
    out.type = proxy.type;
    out.udp = proxy.udp;
    out.isDefault = proxy.isDefault;
    return out;
}

ConnectConfigDns toConnectConfigDns(const std::optional<PickUpPointConfigResponseDataDns> &dns)
{
    ConnectConfigDns out;
    // Without a dns section in the answer, a default-constructed record is returned.
    if (!dns)
        return out;
    out.enable = dns->enable;
    out.listen = dns->listen;
    out.fakeIpRange = dns->fakeIpRange;
    out.enhancedMode = dns->enhancedMode;
    out.defaultNameserver = dns->defaultNameserver;
    out.nameserver = dns->nameserver;
    return out;
}

ConnectConfigTun toConnectConfigTun(const PickUpPointConfigResponseDataTun &tun)
{
    ConnectConfigTun out;
    out.autoDetectInterface = tun.autoDetectInterface;
    out.autoRoute = tun.autoRoute;
    out.dnsHijack = tun.dnsHijack;
    out.enable = tun.enable;
    return out;
}

// The default interface's name, or "" when the platform client cannot tell.
// A failed lookup does not stop the build: the core then picks the interface.
Task<QString> interfaceNameOrEmpty()
{
    QString failure;
    try {
        // An unset function is raised as a failure so it takes the same logging path as a lookup
        // that throws.
        if (!ConnectUtils::defaultInterfaceName)
            throw std::runtime_error("no platform client answers the default interface name");
        co_return co_await ConnectUtils::defaultInterfaceName();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // Every failure writes two log lines, the fixed message and then the reason, and sends the
    // fixed message as a test event under "getDefaultInterface"; the build then continues with an
    // empty name.
    const QString message = QStringLiteral("获取网卡名称失败");
    writeOperationLog(message);
    writeOperationLog(failure);
    EventUtils::setTestEvent({{QStringLiteral("getDefaultInterface"), message}});
    co_return QString();
}
} // namespace

QList<ConnectConfigProxies> ConnectUtils::handleProxiesOld(const ConnectType &type,
                                                          const QList<PickUpPointConfigResponseDataProxies> &proxies,
                                                          const QString &token)
{
    writeOperationLog(QStringLiteral("handleProxiesOld start"));
    const auto &user = UserUtils::userModule().value();
    // The user's routerName is passed when someone is signed in, otherwise none.
    const auto routed = CoreConfigSteps::applyExitOverride(proxies, type, &ConnectUtils::getSelectedLocation,
                                                           user ? user->routerName : std::nullopt);
    QList<ConnectConfigProxies> out;
    out.reserve(routed.size());
    for (const auto &proxy : routed)
        out.append(toConnectConfigProxy(proxy, token));
    writeOperationLog(QStringLiteral("handleProxiesOld end"));
    return out;
}

Task<QString> ConnectUtils::transConfigOld(ConnectType type, bool encryptPassword)
{
    writeOperationLog(QStringLiteral("transConfigOld start"));
    // Thrown inside the coroutine, this reaches whoever awaits the task rather than the caller of
    // transConfigOld().
    if (!currentPickUpPointConfig)
        throw ConfigBuildError("no connection configuration received");
    // A copy: the cached answer may be cleared (sign-out) while this waits.
    const PickUpPointConfigResponseData service = *currentPickUpPointConfig;

    ConnectConfigEntity config;
    config.dns = toConnectConfigDns(service.dns);
    config.rules = handleRules(type);
    const QString token = UserUtils::getToken();
    // An answer without proxies yields an empty proxy list. Whether the token is enciphered is
    // decided by the caller's flag.
    config.proxies = handleProxiesOld(type, service.proxies.value_or(QList<PickUpPointConfigResponseDataProxies>{}),
                                      encryptPassword ? EncryptUtils::aesEncrypt(token) : token);
    config.socksPort = getSocksPort(CoreConfigSteps::servicePort(service.socksPort));
    // Each co_await can let other work run on the UI thread, which is why every field is read from
    // the copy and not from the cached answer.
    config.clientVersion = co_await DeviceUtils::getClientVersion();
    config.externalController = service.externalController;
    config.logLevel = service.logLevel;
    config.mixedPort = service.mixedPort;
    config.mode = service.mode;

    // Other platforms, Linux included, get neither an interface name nor a tun section.
    if (Platform::isWindows() || Platform::isMacOS()) {
        config.interfaceName = co_await interfaceNameOrEmpty();
        // The core finds the interface from "interface-name"; its own
        // detection would pick the adapter it creates itself.
        PickUpPointConfigResponseDataTun tun = service.tun.value_or(PickUpPointConfigResponseDataTun{});
        tun.autoDetectInterface = false;
        // Written back only if the cached answer survived the awaits, so later builds start from
        // autoDetectInterface false; after a sign-out there is nothing to update.
        if (currentPickUpPointConfig)
            currentPickUpPointConfig->tun = tun;
        config.tun = toConnectConfigTun(tun);
    }

    writeOperationLog(QStringLiteral("transConfigOld end"));
    co_return jsonText(config.toJson());
}
