// The TOML form of the core's configuration ("netspeed.toml" on Android and
// iOS, "config.yaml" elsewhere): the core's own key style.

#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "connection/core_config_steps.h"
#include "connection/toml_writer.h"
#include "platform/platform.h"
#include "session/user_utils.h"
#include "tools/device_utils.h"

namespace {
// Passed to getPorts as the main listener port; on Android a taken port is replaced with a free
// one.
constexpr int defaultCorePort = 6789;

TomlConfigProxies toTomlProxy(const PickUpPointConfigResponseDataProxies &proxy, const QString &token)
{
    TomlConfigProxies out;
    out.name = proxy.name;
    out.server = proxy.server;
    out.sni = proxy.sni;
    // A proxy without a port is written with 0; a port that is not a number throws and stops the
    // whole build.
    out.port = CoreConfigSteps::proxyPort(proxy).value_or(0);
    // Every proxy carries the same token.
    out.password = token;
    out.alpn = proxy.alpn;
    // Absent becomes false, so this key is always written.
    out.skip_cert_verify = proxy.skipCertVerify.value_or(false);
    out.router_name = proxy.routerId;
    out.source_name = proxy.source;
    if (proxy.smux) {
        out.amux = proxy.smux->enable;
        out.amux_concurrency = proxy.smux->concurrency;
    }
    return out;
}

TomlConfigDns toTomlDns(const std::optional<PickUpPointConfigResponseDataDns> &dns)
{
    TomlConfigDns out;
    // With no dns section, enable (false), listen ("") and nameserver (empty) are still written,
    // while the other three stay absent and are dropped.
    out.enable = dns ? dns->enable.value_or(false) : false;
    out.listen = dns ? dns->listen.value_or(QString()) : QString();
    out.nameserver = dns ? dns->nameserver.value_or(QStringList()) : QStringList();
    if (dns) {
        out.enhanced_mode = dns->enhancedMode;
        out.fake_ip_range = dns->fakeIpRange;
        out.default_nameserver = dns->defaultNameserver;
    }
    return out;
}

TomlConfigTun toTomlTun(const std::optional<PickUpPointConfigResponseDataTun> &tun)
{
    TomlConfigTun out;
    // Only the desktop cores bring up their own adapter, and they read the
    // JSON form; the mobile systems hand the adapter to the core themselves.
    out.enable = Platform::isWindows() || Platform::isMacOS();
    // Only the service's autoRoute is copied; dns_hijack and auto_detect_interface keep the
    // record's initial values.
    out.auto_route = tun ? tun->autoRoute : std::nullopt;
    return out;
}
} // namespace

QList<TomlConfigProxies> ConnectUtils::handleProxies(const ConnectType &type,
                                                    const QList<PickUpPointConfigResponseDataProxies> &proxies,
                                                    const QString &token)
{
    const auto &user = UserUtils::userModule().value();
    // The location reader is passed uncalled, so the stored location is read only when location
    // mode meets a default proxy; with no user, the router becomes "".
    const auto routed = CoreConfigSteps::applyExitOverride(proxies, type, &ConnectUtils::getSelectedLocation,
                                                           user ? user->routerName : std::nullopt);
    QList<TomlConfigProxies> out;
    out.reserve(routed.size());
    for (const auto &proxy : routed)
        out.append(toTomlProxy(proxy, token));
    return out;
}

Task<QString> ConnectUtils::transConfig(ConnectType type)
{
    if (!currentPickUpPointConfig)
        throw ConfigBuildError("no connection configuration received");
    // A copy: the cached answer may be cleared (sign-out) while this waits.
    const PickUpPointConfigResponseData service = *currentPickUpPointConfig;

    const QString clientVersion = co_await DeviceUtils::getClientVersion();
    TomlConfigEntity config;
    config.proxies = handleProxies(type, service.proxies.value_or(QList<PickUpPointConfigResponseDataProxies>{}),
                                   UserUtils::getToken());
    // Reads currentGroupRule as it is at this point, not from the copy made above.
    config.rules = handleRules(type);
    config.profile = TomlConfigProfile{};
    config.dns = toTomlDns(service.dns);
    config.tun = toTomlTun(service.tun);

    const int buffer = co_await _buffer();
    // The socks port is checked first, so a bad value throws before getPorts probes any port.
    const auto [port, socksPort] = getPorts(defaultCorePort, CoreConfigSteps::servicePort(service.socksPort));
    config.port = port;
    config.socks_port = socksPort;
    config.log_level = service.logLevel;
    config.inbound_send_buffer = buffer;
    config.inbound_recv_buffer = buffer;
    config.outbound_send_buffer = buffer;
    config.outbound_recv_buffer = buffer;
    config.client_version = clientVersion;
    if (Platform::isAndroid()) {
        TomlConfigTracing tracing;
        tracing.log_path = PathConstant::vpnLogFilePath();
        config.tracing = tracing;
    }

    // Absent values (a "log_level" the service did not send, "tracing" off
    // Android) are left out by the writer.
    try {
        // toJson gives absent members as null, which the writer drops; a writer failure is
        // rethrown as ConfigBuildError carrying the writer's message.
        co_return TomlWriter::write(config.toJson());
    } catch (const TomlWriteError &e) {
        throw ConfigBuildError(std::string("the configuration has no TOML form: ") + e.what());
    }
}
