/*
 * Declares the records the configuration builders fill before the file is written: one nested set
 * for the JSON form, with hyphenated keys and proxy ports and router levels kept as text, and one
 * for the TOML form, with underscore keys and numeric ports. Each record's fields() pairs a
 * written key with a member, and the top records hold the smaller ones as optional members and
 * lists. Several TOML members start with a value, so a default-constructed record already carries
 * them into the file unless a builder replaces them. transConfig in core_config_toml.cpp fills
 * TomlConfigEntity and hands its toJson() to TomlWriter.
 */
#pragma once
// The two forms of the core's configuration file as records whose fields()
// list fixes the key order of the written file. Absent values encode as JSON
// null: the JSON form keeps them as null, the TOML writer leaves them out.

#include "generated/json/base/json_convert_content.h"

// ---- JSON form ("config.yaml" on Windows and macOS), the service's key style ----

struct ConnectConfigProxiesSmux {
    std::optional<bool> enable;
    std::optional<QString> concurrency; // the core reads these numbers as text
    // Written under the hyphenated key "idle-timeout", so the member name and the key differ;
    // renaming either must keep the field() entry below in step.
    std::optional<QString> idleTimeout;

    // Here the tuple order and the member order agree, but only the tuple counts, so reordering
    // members alone leaves the written file unchanged.
    static constexpr auto fields()
    {
        using T = ConnectConfigProxiesSmux;
        return std::make_tuple(field("enable", &T::enable), field("concurrency", &T::concurrency),
                               field("idle-timeout", &T::idleTimeout));
    }
    TREVO_ENTITY_RECORD(ConnectConfigProxiesSmux)
};

struct ConnectConfigProxies {
    // An absent list is written as null in the JSON form, not as an empty array.
    std::optional<QList<QString>> alpn;
    std::optional<QString> name;
    std::optional<QString> password; // the user's token, enciphered on Windows and macOS
    std::optional<QString> port;     // decimal text
    std::optional<QString> routerId;
    std::optional<QString> routerLevel; // decimal text
    std::optional<QString> server;
    std::optional<bool> skipCertVerify;
    std::optional<ConnectConfigProxiesSmux> smux;
    std::optional<QString> sni;
    std::optional<QString> source;
    std::optional<QString> type;
    std::optional<bool> udp;
    // TomlConfigProxies has no counterpart; there the marking is used up by
    // CoreConfigSteps::applyExitOverride before each proxy is converted.
    std::optional<bool> isDefault;

    static constexpr auto fields()
    {
        using T = ConnectConfigProxies;
        // The keys keep the service's hyphen style, so routerId is "router-id" and skipCertVerify
        // is "skip-cert-verify"; the TOML record spells the same values router_name and
        // skip_cert_verify.
        return std::make_tuple(field("alpn", &T::alpn), field("name", &T::name), field("password", &T::password),
                               field("port", &T::port), field("router-id", &T::routerId),
                               field("router-level", &T::routerLevel), field("server", &T::server),
                               field("skip-cert-verify", &T::skipCertVerify), field("smux", &T::smux),
                               field("sni", &T::sni), field("source", &T::source), field("type", &T::type),
                               field("udp", &T::udp), field("is-default", &T::isDefault));
    }
    TREVO_ENTITY_RECORD(ConnectConfigProxies)
};

struct ConnectConfigDns {
    std::optional<bool> enable;
    std::optional<QString> listen;
    std::optional<QString> fakeIpRange;
    std::optional<QString> enhancedMode;
    // Listed before nameserver here, while TomlConfigDns lists nameserver first, so the two forms
    // differ in key order as well as in style.
    std::optional<QList<QString>> defaultNameserver;
    std::optional<QList<QString>> nameserver;

    static constexpr auto fields()
    {
        using T = ConnectConfigDns;
        return std::make_tuple(field("enable", &T::enable), field("listen", &T::listen),
                               field("fake-ip-range", &T::fakeIpRange), field("enhanced-mode", &T::enhancedMode),
                               field("default-nameserver", &T::defaultNameserver), field("nameserver", &T::nameserver));
    }
    TREVO_ENTITY_RECORD(ConnectConfigDns)
};

struct ConnectConfigTun {
    std::optional<bool> autoDetectInterface;
    std::optional<bool> autoRoute;
    // A single flag in this form; the TOML form's dns_hijack is a list instead.
    std::optional<bool> dnsHijack;
    std::optional<bool> enable;

    static constexpr auto fields()
    {
        using T = ConnectConfigTun;
        return std::make_tuple(field("auto-detect-interface", &T::autoDetectInterface), field("auto-route", &T::autoRoute),
                               field("dns-hijack", &T::dnsHijack), field("enable", &T::enable));
    }
    TREVO_ENTITY_RECORD(ConnectConfigTun)
};

struct ConnectConfigEntity {
    std::optional<QString> externalController;
    std::optional<QString> logLevel;
    // A number in this form, unlike the proxy port, which is decimal text.
    std::optional<qint64> mixedPort;
    std::optional<qint64> socksPort;
    std::optional<QString> clientVersion;
    std::optional<QString> mode;
    std::optional<QList<ConnectConfigProxies>> proxies;
    std::optional<ConnectConfigDns> dns;
    std::optional<QList<QString>> rules;
    std::optional<ConnectConfigTun> tun;      // Windows and macOS only
    std::optional<QString> interfaceName; // Windows and macOS only

    static constexpr auto fields()
    {
        using T = ConnectConfigEntity;
        return std::make_tuple(field("external-controller", &T::externalController), field("log-level", &T::logLevel),
                               field("mixed-port", &T::mixedPort), field("socks-port", &T::socksPort),
                               field("client-version", &T::clientVersion), field("mode", &T::mode),
                               field("proxies", &T::proxies), field("dns", &T::dns), field("rules", &T::rules),
                               field("tun", &T::tun), field("interface-name", &T::interfaceName));
    }
    TREVO_ENTITY_RECORD(ConnectConfigEntity)
};

// ---- TOML form ("netspeed.toml" on Android and iOS), the core's own key style ----

struct TomlConfigProxies {
    std::optional<QString> name;
    // toTomlProxy never sets this, so every proxy in the TOML file is written with protocol
    // "trojanx".
    std::optional<QString> protocol = QStringLiteral("trojanx");
    std::optional<QString> server;
    std::optional<QString> sni;
    std::optional<qint64> port;
    std::optional<QString> password; // the user's token as plain text
    std::optional<QList<QString>> alpn;
    std::optional<bool> skip_cert_verify;
    std::optional<QString> router_name;
    std::optional<QString> source_name;
    // toTomlProxy leaves quic and its stream limit untouched, so each proxy is written with quic =
    // false and a limit of 64.
    std::optional<bool> quic = false;
    std::optional<qint64> quic_max_stream_in_conn = 64;
    // Set only when the service sent a smux section; then it and amux_concurrency come from there,
    // otherwise both stay absent and the writer drops them.
    std::optional<bool> amux;
    // No service value feeds this, so 16 is written for every proxy.
    std::optional<qint64> amux_max_accepts = 16;
    std::optional<qint64> amux_concurrency;
    // Likewise never set by a builder: every proxy is written with true.
    std::optional<bool> enable_session = true;

    static constexpr auto fields()
    {
        using T = TomlConfigProxies;
        return std::make_tuple(field("name", &T::name), field("protocol", &T::protocol), field("server", &T::server),
                               field("sni", &T::sni), field("port", &T::port), field("password", &T::password),
                               field("alpn", &T::alpn), field("skip_cert_verify", &T::skip_cert_verify),
                               field("router_name", &T::router_name), field("source_name", &T::source_name),
                               field("quic", &T::quic), field("quic_max_stream_in_conn", &T::quic_max_stream_in_conn),
                               field("amux", &T::amux), field("amux_max_accepts", &T::amux_max_accepts),
                               field("amux_concurrency", &T::amux_concurrency),
                               field("enable_session", &T::enable_session));
    }
    TREVO_ENTITY_RECORD(TomlConfigProxies)
};

struct TomlConfigProfile {
    // transConfig stores a default TomlConfigProfile, so each TOML file carries store_fake_ip =
    // false.
    std::optional<bool> store_fake_ip = false;

    static constexpr auto fields() { return std::make_tuple(field("store_fake_ip", &TomlConfigProfile::store_fake_ip)); }
    TREVO_ENTITY_RECORD(TomlConfigProfile)
};

struct TomlConfigDns {
    std::optional<bool> enable;
    std::optional<QString> listen;
    std::optional<QString> enhanced_mode;
    std::optional<QString> fake_ip_range;
    std::optional<QList<QString>> nameserver;
    std::optional<QList<QString>> default_nameserver;

    static constexpr auto fields()
    {
        using T = TomlConfigDns;
        return std::make_tuple(field("enable", &T::enable), field("listen", &T::listen),
                               field("enhanced_mode", &T::enhanced_mode), field("fake_ip_range", &T::fake_ip_range),
                               field("nameserver", &T::nameserver), field("default_nameserver", &T::default_nameserver));
    }
    TREVO_ENTITY_RECORD(TomlConfigDns)
};

struct TomlConfigTun {
    std::optional<bool> enable;
    // An empty list rather than absent, so the key is written as an empty array; toTomlTun sets
    // only enable and auto_route.
    std::optional<QList<QString>> dns_hijack = QList<QString>{};
    std::optional<bool> auto_route;
    // Stays false in every TOML file for the same reason.
    std::optional<bool> auto_detect_interface = false;

    static constexpr auto fields()
    {
        using T = TomlConfigTun;
        return std::make_tuple(field("enable", &T::enable), field("dns_hijack", &T::dns_hijack),
                               field("auto_route", &T::auto_route),
                               field("auto_detect_interface", &T::auto_detect_interface));
    }
    TREVO_ENTITY_RECORD(TomlConfigTun)
};

struct TomlConfigTracing {
    std::optional<QString> log_path;
    // transConfig sets only log_path, so Android files carry these two limits exactly as they
    // stand here.
    std::optional<qint64> max_file_size = 31457280;
    std::optional<qint64> max_files = 3;

    static constexpr auto fields()
    {
        using T = TomlConfigTracing;
        return std::make_tuple(field("log_path", &T::log_path), field("max_file_size", &T::max_file_size),
                               field("max_files", &T::max_files));
    }
    TREVO_ENTITY_RECORD(TomlConfigTracing)
};

struct TomlConfigEntity {
    // port and socks_port come from ConnectUtils::getPorts, so on Android either may differ from
    // what the service sent.
    std::optional<qint64> port;
    std::optional<qint64> socks_port;
    // transConfig sets none of allow_lan, bind_address, ipv6, tun_fd or interface_name, so each
    // TOML file carries these initial values.
    std::optional<bool> allow_lan = false;
    std::optional<QString> bind_address = QStringLiteral("*");
    std::optional<QString> log_level;
    std::optional<bool> ipv6 = false;
    // All four buffer sizes get the one value from ConnectUtils::_buffer: 65535 off iOS and for
    // iOS apps on a Mac, 16384 or 4096 on other iOS devices.
    std::optional<qint64> inbound_send_buffer;
    std::optional<qint64> inbound_recv_buffer;
    std::optional<qint64> outbound_send_buffer;
    std::optional<qint64> outbound_recv_buffer;
    std::optional<qint64> tun_fd = 0;
    std::optional<QString> client_version;
    std::optional<QString> interface_name = QStringLiteral("WLAN");
    std::optional<QList<QString>> rules;
    std::optional<TomlConfigProfile> profile;
    std::optional<TomlConfigDns> dns;
    std::optional<TomlConfigTun> tun;
    std::optional<QList<TomlConfigProxies>> proxies;
    std::optional<TomlConfigTracing> tracing; // Android only

    static constexpr auto fields()
    {
        using T = TomlConfigEntity;
        return std::make_tuple(
            field("port", &T::port), field("socks_port", &T::socks_port), field("allow_lan", &T::allow_lan),
            field("bind_address", &T::bind_address), field("log_level", &T::log_level), field("ipv6", &T::ipv6),
            field("inbound_send_buffer", &T::inbound_send_buffer), field("inbound_recv_buffer", &T::inbound_recv_buffer),
            field("outbound_send_buffer", &T::outbound_send_buffer),
            field("outbound_recv_buffer", &T::outbound_recv_buffer), field("tun_fd", &T::tun_fd),
            field("client_version", &T::client_version), field("interface_name", &T::interface_name),
            field("rules", &T::rules), field("profile", &T::profile), field("dns", &T::dns), field("tun", &T::tun),
            field("proxies", &T::proxies), field("tracing", &T::tracing));
    }
    TREVO_ENTITY_RECORD(TomlConfigEntity)
};
