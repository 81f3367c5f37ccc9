/*
 * Decodes the user's connection configuration: an envelope whose payload lists proxies and carries
 * virtual-adapter, DNS, speed-test and port settings. Each struct's fields() maps its members to
 * keys, and many keys are hyphenated (such as "mixed-port" or "skip-cert-verify"). Member names
 * and JSON names therefore differ, and editing a key string changes what is read and written.
 * Nested records decode through their own field lists: the payload holds proxies, and each proxy
 * holds its smux block. Every member is optional, so any part of the configuration may be absent
 * and needs a default where it is used.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Stream multiplexing of one proxy.
struct PickUpPointConfigResponseDataProxiesSmux {
    std::optional<bool> enable;
    std::optional<qint64> concurrency;
    std::optional<qint64> idleTimeout;

    static constexpr auto fields()
    {
        using T = PickUpPointConfigResponseDataProxiesSmux;
        // The idle timeout goes under the hyphenated key "idle-timeout"; the other two keys equal
        // their member names.
        return std::make_tuple(
            field("enable", &T::enable),
            field("concurrency", &T::concurrency),
            field("idle-timeout", &T::idleTimeout));
    }
    TREVO_ENTITY(PickUpPointConfigResponseDataProxiesSmux)
};

// One proxy server of the connection configuration.
struct PickUpPointConfigResponseDataProxies {
    std::optional<QString> name;
    std::optional<QString> server;
    std::optional<QString> sni;
    // An optional bool, so an absent udp flag is distinct from false.
    std::optional<bool> udp;
    std::optional<QString> password; // not used: the core always gets the user's token
    std::optional<QString> routerId;
    std::optional<QString> source;
    std::optional<QString> port; // decimal text
    // Text like port, not a number, so a reader must convert it, for example "443" to 443.
    std::optional<QString> pingPort;
    std::optional<QString> type;
    std::optional<bool> skipCertVerify;
    std::optional<PickUpPointConfigResponseDataProxiesSmux> smux;
    std::optional<QList<QString>> alpn;
    std::optional<qint64> routerLevel;
    std::optional<bool> isDefault; // the proxy that is pointed at the chosen exit

    static constexpr auto fields()
    {
        using T = PickUpPointConfigResponseDataProxies;
        // Four keys are hyphenated ("router-id", "skip-cert-verify", "router-level", "is-default")
        // while "pingPort" keeps camel case, so each spelling must stay exactly as listed.
        return std::make_tuple(
            field("name", &T::name),
            field("server", &T::server),
            field("sni", &T::sni),
            field("udp", &T::udp),
            field("password", &T::password),
            field("router-id", &T::routerId),
            field("source", &T::source),
            field("port", &T::port),
            field("pingPort", &T::pingPort),
            field("type", &T::type),
            field("skip-cert-verify", &T::skipCertVerify),
            field("smux", &T::smux),
            field("alpn", &T::alpn),
            field("router-level", &T::routerLevel),
            field("is-default", &T::isDefault));
    }
    TREVO_ENTITY(PickUpPointConfigResponseDataProxies)
};

// DNS settings of the core.
struct PickUpPointConfigResponseDataDns {
    std::optional<QList<QString>> defaultNameserver;
    std::optional<QString> enhancedMode;
    std::optional<QString> listen;
    std::optional<bool> enable;
    std::optional<QList<QString>> nameserver;
    std::optional<QString> fakeIpRange;

    static constexpr auto fields()
    {
        using T = PickUpPointConfigResponseDataDns;
        // Three keys are hyphenated: "default-nameserver", "enhanced-mode" and "fake-ip-range".
        return std::make_tuple(
            field("default-nameserver", &T::defaultNameserver),
            field("enhanced-mode", &T::enhancedMode),
            field("listen", &T::listen),
            field("enable", &T::enable),
            field("nameserver", &T::nameserver),
            field("fake-ip-range", &T::fakeIpRange));
    }
    TREVO_ENTITY(PickUpPointConfigResponseDataDns)
};

// Virtual-adapter settings of the core.
struct PickUpPointConfigResponseDataTun {
    std::optional<bool> enable;
    std::optional<bool> autoDetectInterface;
    std::optional<bool> dnsHijack;
    std::optional<bool> autoRoute;

    static constexpr auto fields()
    {
        using T = PickUpPointConfigResponseDataTun;
        // Three keys are hyphenated: "auto-detect-interface", "dns-hijack" and "auto-route". Here
        // dnsHijack is a single bool, not a list.
        return std::make_tuple(
            field("enable", &T::enable),
            field("auto-detect-interface", &T::autoDetectInterface),
            field("dns-hijack", &T::dnsHijack),
            field("auto-route", &T::autoRoute));
    }
    TREVO_ENTITY(PickUpPointConfigResponseDataTun)
};

// Speed-test settings; carried, not used.
struct PickUpPointConfigResponseDataSpeedTestConfig {
    std::optional<qint64> uploadFileSize;
    std::optional<qint64> downloadFileSize;
    std::optional<qint64> pingTimes;

    static constexpr auto fields()
    {
        using T = PickUpPointConfigResponseDataSpeedTestConfig;
        return std::make_tuple(
            field("uploadFileSize", &T::uploadFileSize),
            field("downloadFileSize", &T::downloadFileSize),
            field("pingTimes", &T::pingTimes));
    }
    TREVO_ENTITY(PickUpPointConfigResponseDataSpeedTestConfig)
};

// This user's connection configuration, as the service sends it.
struct PickUpPointConfigResponseData {
    std::optional<QList<PickUpPointConfigResponseDataProxies>> proxies;
    std::optional<PickUpPointConfigResponseDataTun> tun;
    std::optional<QString> mode;
    std::optional<PickUpPointConfigResponseDataDns> dns;
    std::optional<qint64> mixedPort; // local HTTP+SOCKS port
    std::optional<QString> logLevel;
    std::optional<QString> externalController;
    std::optional<qint64> socksPort;
    std::optional<PickUpPointConfigResponseDataSpeedTestConfig> speedTestConfig;
    // Sits under the camel-case key "securityDns", apart from the hyphenated keys of the dns
    // block.
    std::optional<QList<QString>> securityDns;

    static constexpr auto fields()
    {
        using T = PickUpPointConfigResponseData;
        // The keys mix spellings: four are hyphenated ("mixed-port", "log-level",
        // "external-controller", "socks-port") and two are camel case ("speedTestConfig",
        // "securityDns").
        return std::make_tuple(
            field("proxies", &T::proxies),
            field("tun", &T::tun),
            field("mode", &T::mode),
            field("dns", &T::dns),
            field("mixed-port", &T::mixedPort),
            field("log-level", &T::logLevel),
            field("external-controller", &T::externalController),
            field("socks-port", &T::socksPort),
            field("speedTestConfig", &T::speedTestConfig),
            field("securityDns", &T::securityDns));
    }
    TREVO_ENTITY(PickUpPointConfigResponseData)
};

// Answer of the connection configuration request.
struct PickUpPointConfigResponseEntity {
    // Like the user record answer, this envelope has code, msg, requestId and success beside the
    // payload, all optional, so a missing success is not the same as false.
    std::optional<QString> code;
    std::optional<QString> msg;
    std::optional<QString> requestId;
    std::optional<bool> success;
    std::optional<PickUpPointConfigResponseData> data;

    static constexpr auto fields()
    {
        using T = PickUpPointConfigResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("msg", &T::msg),
            field("requestId", &T::requestId),
            field("success", &T::success),
            field("data", &T::data));
    }
    TREVO_ENTITY(PickUpPointConfigResponseEntity)
};
