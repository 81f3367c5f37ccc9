/*
 * Tests TomlWriter, which turns a Json document into TOML text, and the TOML core config that
 * transConfig and handleConfig produce. Each output is parsed with toml++. The helpers return 0 or
 * empty for a missing node, so a wrong shape fails a check instead of crashing. keysOf sorts keys,
 * so key order is checked separately on the raw text with expectInTextOrder. The writer tests
 * cover ordering, strings that try to break out of their value, and documents TOML cannot hold.
 * The TomlForm tests cover the full key set and order, defaults for absent service values, hostile
 * service strings, mobile buffer sizes, Android tracing, and location mode.
 */
#include "config/path_constant.h"
#include "connection/core_config_fixture.h"
#include "connection/toml_writer.h"
#include "tools/file_utils.h"

#include <QRegularExpression>
#include <algorithm>

#include <toml++/toml.h>

namespace {
// On a parse error this records a non-fatal failure with the whole text and returns an empty
// table, so the checks that follow fail one by one instead of an exception ending the test.
toml::table parseToml(const QString &text)
{
    try {
        return toml::parse(text.toStdString());
    } catch (const toml::parse_error &e) {
        ADD_FAILURE() << "not TOML: " << e.description() << "\n" << text.toStdString();
        return {};
    }
}

// Elements of an array or entries of a table; 0 for anything else, so a
// missing node fails the check instead of the process.
template <typename View>
size_t countOf(View node)
{
    if (const auto *array = node.as_array())
        return array->size();
    if (const auto *table = node.as_table())
        return table->size();
    return 0;
}

template <typename View>
bool isEmptyArray(View node)
{
    return node.as_array() && node.as_array()->empty();
}

// The keys come back sorted, so a comparison checks which keys are present and ignores their
// order.
std::vector<std::string> keysOf(const toml::table &table)
{
    std::vector<std::string> keys;
    for (const auto &[key, node] : table)
        keys.emplace_back(key.str());
    std::sort(keys.begin(), keys.end());
    return keys;
}

template <typename View>
std::vector<std::string> keysOf(View node)
{
    // Returns no keys when the node is missing or is not a table.
    return node.as_table() ? keysOf(*node.as_table()) : std::vector<std::string>{};
}

// Where each of the keys first appears in the text, which must be rising.
void expectInTextOrder(const QString &text, const QStringList &keys)
{
    // The pattern finds the key at the start of a line, optionally after "[" or "[[" for table
    // headers, and followed by a space or "]". escape makes the dot in "table.nested" literal. A
    // missing key gives -1, which is never greater than the previous position, so it fails too.
    qsizetype last = -1;
    for (const QString &key : keys) {
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("(^|\\n)\\[*") +
                                                             QRegularExpression::escape(key) + QStringLiteral("[ \\]]")));
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
}

class TomlForm : public CoreConfigTest {
protected:
    // Builds the config for the given type, keeps the raw text in lastText for the order checks,
    // and returns the parsed table.
    toml::table build(const ConnectType &type = ConnectType::smart())
    {
        lastText = waitFor(ConnectUtils::transConfig(type));
        return parseToml(lastText);
    }
    QString lastText;
};
using Keys = std::vector<std::string>;
} // namespace

TEST(TomlWriter, WritesValuesTablesAndTableArraysInTheGivenOrder)
{
    Json doc;
    doc["zeta"] = 1;
    doc["alpha"] = "a";
    // Nulls are left out: "skipped" at the top level and "a" inside "table" never show up among
    // the parsed keys.
    doc["skipped"] = nullptr;
    doc["list"] = {"x", "y"};
    doc["empty"] = Json::array();
    doc["real"] = 2.0;
    doc["table"] = {{"b", true}, {"a", nullptr}, {"nested", {{"deep", -7}}}};
    doc["items"] = Json::array({Json{{"n", 1}}, Json{{"n", 2}, {"sub", {{"k", "v"}}}}});
    doc["after"] = false; // a plain value after the tables still belongs to the top level

    const QString text = TomlWriter::write(doc);
    const toml::table parsed = parseToml(text);
    EXPECT_EQ(keysOf(parsed), (Keys{"after", "alpha", "empty", "items", "list", "real", "table", "zeta"}));
    EXPECT_EQ(parsed["zeta"].value<int64_t>(), 1);
    EXPECT_EQ(parsed["after"].value<bool>(), false);
    EXPECT_EQ(parsed["real"].value<double>(), 2.0);
    EXPECT_EQ(countOf(parsed["list"]), 2u);
    EXPECT_TRUE(isEmptyArray(parsed["empty"]));
    EXPECT_EQ(keysOf(parsed["table"]), (Keys{"b", "nested"}));
    EXPECT_EQ(parsed["table"]["nested"]["deep"].value<int64_t>(), -7);
    ASSERT_EQ(countOf(parsed["items"]), 2u);
    EXPECT_EQ(parsed["items"][1]["n"].value<int64_t>(), 2);
    EXPECT_EQ(parsed["items"][1]["sub"]["k"].value<std::string>(), "v");
    // Plain values come first, in the order they were set, and "after" stays among them although
    // it was set last. The table and its nested subtable follow, and the array of tables comes
    // last.
    expectInTextOrder(text, {"zeta", "alpha", "list", "empty", "real", "after", "table", "table.nested", "items"});
}

TEST(TomlWriter, HostileTextsStayValues)
{
    // These texts try to end a string and start new keys or tables (quotes, newlines, CR, triple
    // quotes), end on a backslash, or carry a NUL (the explicit length 8 keeps it), control
    // characters, non-ASCII text, or nothing at all.
    const std::string texts[] = {
        "plain",
        "quote \" inside",
        "line\ninjected = true",
        "\"\nport = 1\n[evil]\nx = \"",
        "back\\slash\\",
        "carriage\r\nreturn",
        std::string("nul\0byte", 8),
        "tab\tbell\x07 del\x7F",
        "'''single''' and \"\"\"triple\"\"\"",
        "名称 ünïcødé 🚀",
        "",
    };
    for (const std::string &t : texts) {
        SCOPED_TRACE(t);
        Json doc;
        doc["value"] = t;
        // Each text is also used as a key; the empty text uses "empty key" instead.
        doc[t.empty() ? std::string("empty key") : t] = "as a key";
        doc["list"] = {t, t};
        doc["table"] = {{"inner", t}};
        const QString text = TomlWriter::write(doc);
        const toml::table parsed = parseToml(text);
        // Exactly four top-level keys means no text added a key or table of its own.
        EXPECT_EQ(parsed.size(), 4u);
        EXPECT_EQ(parsed["value"].value<std::string>(), t);
        EXPECT_EQ(parsed[t.empty() ? std::string("empty key") : t].value<std::string>(), "as a key");
        EXPECT_EQ(parsed["list"][1].value<std::string>(), t);
        EXPECT_EQ(parsed["table"]["inner"].value<std::string>(), t);
        EXPECT_EQ(countOf(parsed["table"]), 1u);
    }
}

TEST(TomlWriter, RefusesWhatTomlCannotHold)
{
    // The writer must throw for an array as the root, a null inside an array, and an array that
    // mixes tables with plain values.
    EXPECT_THROW(TomlWriter::write(Json::array()), TomlWriteError);
    EXPECT_THROW(TomlWriter::write(Json{{"a", {1, nullptr}}}), TomlWriteError);
    EXPECT_THROW(TomlWriter::write(Json{{"a", Json::array({Json{{"k", 1}}, 2})}}), TomlWriteError);
}

TEST_F(TomlForm, WritesEveryKeyOfTheCoreInOrder)
{
    // There is one company rule and a GEO rule, so the rules become company rule, GEOIP, MATCH:
    // three entries with the company rule first.
    cacheAnswers(serviceConfigJson(), {QStringLiteral("GEOIP,CN,DIRECT"), QStringLiteral("MATCH,smart")},
                 {QStringLiteral("DOMAIN,acme.example,DIRECT")});
    const toml::table file = build();

    EXPECT_EQ(keysOf(file), (Keys{"allow_lan", "bind_address", "client_version", "dns", "inbound_recv_buffer",
                                  "inbound_send_buffer", "interface_name", "ipv6", "log_level", "outbound_recv_buffer",
                                  "outbound_send_buffer", "port", "profile", "proxies", "rules", "socks_port", "tun", "tun_fd"}));
    // The text order is the scalar settings, then rules, then the profile, dns and tun tables,
    // with the proxies array of tables last.
    expectInTextOrder(lastText, {"port", "socks_port", "allow_lan", "bind_address", "log_level", "ipv6",
                                 "inbound_send_buffer", "inbound_recv_buffer", "outbound_send_buffer",
                                 "outbound_recv_buffer", "tun_fd", "client_version", "interface_name", "rules", "profile",
                                 "dns", "tun", "proxies"});
    EXPECT_EQ(file["port"].value<int64_t>(), 6789);
    EXPECT_EQ(file["socks_port"].value<int64_t>(), 7891);
    EXPECT_EQ(file["allow_lan"].value<bool>(), false);
    EXPECT_EQ(file["bind_address"].value<std::string>(), "*");
    EXPECT_EQ(file["log_level"].value<std::string>(), "info");
    EXPECT_EQ(file["inbound_send_buffer"].value<int64_t>(), 65535);
    EXPECT_EQ(file["outbound_recv_buffer"].value<int64_t>(), 65535);
    EXPECT_EQ(file["tun_fd"].value<int64_t>(), 0);
    EXPECT_EQ(file["client_version"].value<std::string>(), waitFor(DeviceUtils::getClientVersion()).toStdString());
    EXPECT_EQ(file["interface_name"].value<std::string>(), "WLAN");
    ASSERT_EQ(countOf(file["rules"]), 3u);
    EXPECT_EQ(file["rules"][0].value<std::string>(), "DOMAIN,acme.example,DIRECT");
    EXPECT_EQ(file["profile"]["store_fake_ip"].value<bool>(), false);

    EXPECT_EQ(file["dns"]["enable"].value<bool>(), true);
    EXPECT_EQ(file["dns"]["listen"].value<std::string>(), "0.0.0.0:1053");
    EXPECT_EQ(file["dns"]["enhanced_mode"].value<std::string>(), "fake-ip");
    EXPECT_EQ(file["dns"]["fake_ip_range"].value<std::string>(), "198.18.0.1/16");
    EXPECT_EQ(file["dns"]["default_nameserver"][0].value<std::string>(), "1.1.1.1");
    EXPECT_EQ(file["tun"]["enable"].value<bool>(), false);
    EXPECT_EQ(file["tun"]["auto_route"].value<bool>(), true);
    EXPECT_EQ(file["tun"]["auto_detect_interface"].value<bool>(), false);
    EXPECT_TRUE(isEmptyArray(file["tun"]["dns_hijack"]));

    ASSERT_EQ(countOf(file["proxies"]), 2u);
    ASSERT_TRUE(file["proxies"][1].is_table());
    const toml::table &proxy = *file["proxies"][1].as_table();
    EXPECT_EQ(keysOf(proxy), (Keys{"alpn", "amux", "amux_concurrency", "amux_max_accepts", "enable_session", "name",
                                   "password", "port", "protocol", "quic", "quic_max_stream_in_conn", "router_name",
                                   "server", "skip_cert_verify", "sni", "source_name"}));
    // expectInTextOrder looks for the first match, and the first proxy has the same keys, so the
    // order of the second proxy is checked from its own header onward.
    const qsizetype secondProxy = lastText.lastIndexOf(QStringLiteral("[[proxies]]"));
    expectInTextOrder(lastText.mid(secondProxy),
                      {"name", "protocol", "server", "sni", "port", "password", "alpn", "skip_cert_verify", "router_name",
                       "source_name", "quic", "quic_max_stream_in_conn", "amux", "amux_max_accepts", "amux_concurrency",
                       "enable_session"});
    EXPECT_EQ(proxy["name"].value<std::string>(), "entry-b");
    EXPECT_EQ(proxy["protocol"].value<std::string>(), "trojanx");
    EXPECT_EQ(proxy["port"].value<int64_t>(), 443);
    EXPECT_EQ(proxy["password"].value<std::string>(), "token-123"); // plain: the mobile cores take it so
    // entry-b is the default proxy. In smart mode it takes the user's router and keeps the source
    // "smart", while entry-a keeps router-a.
    EXPECT_EQ(proxy["router_name"].value<std::string>(), "router-user");
    EXPECT_EQ(proxy["source_name"].value<std::string>(), "smart");
    EXPECT_EQ(proxy["amux"].value<bool>(), true);
    EXPECT_EQ(proxy["amux_concurrency"].value<int64_t>(), 8);
    EXPECT_EQ(proxy["amux_max_accepts"].value<int64_t>(), 16);
    EXPECT_EQ(proxy["quic_max_stream_in_conn"].value<int64_t>(), 64);
    EXPECT_EQ(proxy["enable_session"].value<bool>(), true);
    EXPECT_EQ(file["proxies"][0]["router_name"].value<std::string>(), "router-a");
}

// Without log-level, both log_level and tracing are left out. A missing socks port becomes 0, and
// a missing dns becomes enable=false with an empty listen and an empty nameserver list. Removing
// smux drops amux and amux_concurrency, but amux_max_accepts stays 16. A missing sni is left out
// and skip_cert_verify becomes false.
TEST_F(TomlForm, AbsentServiceValuesAreLeftOutOrTakeTheirDefaults)
{
    Json config = serviceConfigJson();
    config.erase("log-level");
    config.erase("dns");
    config.erase("socks-port");
    config["proxies"][0].erase("smux");
    config["proxies"][0].erase("sni");
    config["proxies"][0].erase("skip-cert-verify");
    cacheAnswers(config);
    const toml::table file = build();
    EXPECT_FALSE(file.contains("log_level"));
    EXPECT_FALSE(file.contains("tracing"));
    EXPECT_EQ(file["socks_port"].value<int64_t>(), 0);
    EXPECT_EQ(keysOf(file["dns"]), (Keys{"enable", "listen", "nameserver"}));
    EXPECT_EQ(file["dns"]["enable"].value<bool>(), false);
    EXPECT_EQ(file["dns"]["listen"].value<std::string>(), "");
    EXPECT_TRUE(isEmptyArray(file["dns"]["nameserver"]));
    ASSERT_TRUE(file["proxies"][0].is_table());
    const toml::table &proxy = *file["proxies"][0].as_table();
    EXPECT_FALSE(proxy.contains("amux"));
    EXPECT_FALSE(proxy.contains("amux_concurrency"));
    EXPECT_FALSE(proxy.contains("sni"));
    EXPECT_EQ(proxy["amux_max_accepts"].value<int64_t>(), 16);
    EXPECT_EQ(proxy["skip_cert_verify"].value<bool>(), false);
}

TEST_F(TomlForm, HostileServiceTextsCannotAddKeys)
{
    Json config = serviceConfigJson();
    // Each hostile text tries to close its string and set other keys (router_name, allow_lan,
    // bind_address, ipv6) or start a new [[proxies]] table. The checks below show each stays a
    // single value and the real settings are unchanged.
    const std::string hostileName = "x\"\nrouter_name = \"hijack\"\n[[proxies]]\nname = \"";
    const std::string hostileLevel = "info\"\nallow_lan = true\nbind_address = \"0.0.0.0";
    config["proxies"][0]["name"] = hostileName;
    config["proxies"][0]["server"] = "a\\\"b";
    config["log-level"] = hostileLevel;
    // The token and the user's router also carry quotes and newlines; the token becomes the plain
    // password of the default proxy.
    signInAs(QStringLiteral("tok\"en\n[evil]"), QStringLiteral("r\"\n"));
    cacheAnswers(config, {QStringLiteral("MATCH,smart\"\nipv6 = true")});
    const toml::table file = build();

    EXPECT_EQ(file["allow_lan"].value<bool>(), false);
    EXPECT_EQ(file["ipv6"].value<bool>(), false);
    EXPECT_EQ(file["bind_address"].value<std::string>(), "*");
    EXPECT_EQ(file["log_level"].value<std::string>(), hostileLevel);
    EXPECT_FALSE(file.contains("evil"));
    ASSERT_EQ(countOf(file["proxies"]), 2u);
    EXPECT_EQ(file["proxies"][0]["name"].value<std::string>(), hostileName);
    EXPECT_EQ(file["proxies"][0]["router_name"].value<std::string>(), "router-a");
    EXPECT_EQ(file["proxies"][0]["server"].value<std::string>(), "a\\\"b");
    EXPECT_EQ(file["proxies"][1]["password"].value<std::string>(), "tok\"en\n[evil]");
    EXPECT_EQ(file["proxies"][1]["router_name"].value<std::string>(), "r\"\n");
    EXPECT_EQ(file["rules"][0].value<std::string>(), "MATCH,smart\"\nipv6 = true");
}

TEST_F(TomlForm, MobilePlatformsSetBuffersAndAndroidAddsTracing)
{
    cacheAnswers(serviceConfigJson());
    struct Case {
        const char *what;
        PlatformKind kind;
        const char *systemVersion;
        bool onMac;
        int64_t buffer;
        bool tracing;
    };
    // On iOS, version 15.0 and later gives 16384 and earlier versions give 4096. The iOS app on a
    // Mac gives 65535 whatever its version. Android gives 65535 and adds a tracing table.
    const Case cases[] = {
        {"iOS 15 and later", PlatformKind::IOS, "16.2", false, 16384, false},
        {"iOS 15 exactly", PlatformKind::IOS, "15.0", false, 16384, false},
        {"iOS before 15", PlatformKind::IOS, "14.8.1", false, 4096, false},
        {"the iOS app on a Mac", PlatformKind::IOS, "14.8", true, 65535, false},
        {"Android", PlatformKind::Android, "13", false, 65535, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's system version and Mac flag are set before build, so this case's
        // transConfig sees them.
        systemVersion = QString::fromLatin1(c.systemVersion);
        iosOnMac = c.onMac;
        usePlatform(c.kind);
        const toml::table file = build();
        for (const char *key : {"inbound_send_buffer", "inbound_recv_buffer", "outbound_send_buffer", "outbound_recv_buffer"})
            EXPECT_EQ(file[key].value<int64_t>(), c.buffer) << key;
        EXPECT_EQ(file.contains("tracing"), c.tracing);
        if (c.tracing) {
            EXPECT_EQ(keysOf(file["tracing"]), (Keys{"log_path", "max_file_size", "max_files"}));
            EXPECT_EQ(QString::fromStdString(file["tracing"]["log_path"].value_or(std::string())),
                      configDir() + QStringLiteral("/vpnLog.log"));
            // 31457280 is 30 × 1024 × 1024 bytes per log file, with at most 3 files kept.
            EXPECT_EQ(file["tracing"]["max_file_size"].value<int64_t>(), 31457280);
            EXPECT_EQ(file["tracing"]["max_files"].value<int64_t>(), 3);
        }
    }
}

TEST_F(TomlForm, LocationModeReachesTheFile)
{
    // The location is stored before handleConfig, which reads it for the default proxy.
    storeLocation("ZN-TYO", "router-tyo");
    cacheAnswers(serviceConfigJson(), {QStringLiteral("GEOIP,CN,DIRECT"), QStringLiteral("MATCH,smart")});
    usePlatform(PlatformKind::Android);
    ASSERT_TRUE(waitFor(ConnectUtils::handleConfig(ConnectType::location())));
    EXPECT_TRUE(PathConstant::configFilePath().endsWith(QStringLiteral("/netspeed.toml")));
    const toml::table file = parseToml(FileUtils::readFile(PathConstant::configFilePath()));
    // The default proxy, entry-b, takes the stored node and router, while entry-a keeps the source
    // "smart".
    EXPECT_EQ(file["proxies"][1]["source_name"].value<std::string>(), "ZN-TYO");
    EXPECT_EQ(file["proxies"][1]["router_name"].value<std::string>(), "router-tyo");
    EXPECT_EQ(file["proxies"][0]["source_name"].value<std::string>(), "smart");
    // Location mode removes GEOIP,CN,DIRECT, leaving only MATCH,smart.
    ASSERT_EQ(countOf(file["rules"]), 1u);
    EXPECT_EQ(file["rules"][0].value<std::string>(), "MATCH,smart");
}
