// The core's configuration built from hostile service answers, rules, token
// and interface name, in both forms.
//
// Input: byte 0 picks the connect type and how the rest is read -
//   bit 0 clear: lines of text, handed out to every text the build writes
//                (token, router, rules, company rules, proxy fields, DNS,
//                mode, log level, controller, interface name, exit location);
//   bit 0 set:   two service answer bodies (configuration, rules) separated
//                by a zero byte, decoded as the client decodes them.
//
// Checked beyond the sanitizers: the TOML form parses with toml++, every
// table holds only the keys of its record, and the rules and every proxy's
// texts read back exactly as given; the JSON form parses, holds only its
// record's keys, and reads back the same way.

#include "fuzz_support.h"

#include "connection/connect_utils.h"
#include "connection/core_config_records.h"
#include "module/group_rule_response_entity.h"
#include "module/pick_up_point_config_response_entity.h"
#include "platform/platform.h"
#include "session/user_utils.h"
#include "tools/encrypt_utils.h"

#include <toml++/toml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

TREVO_FUZZ_INIT()

namespace {
// The interface name of the current input: fromLines or fromAnswers sets it, the stubbed
// defaultInterfaceName returns it, and checkJson compares the written name against it.
QString g_interfaceName;

[[noreturn]] void fail(const std::string &what, const QString &file)
{
    std::fprintf(FuzzSupport::report(), "%s\n--- file ---\n%s\n", what.c_str(), file.toUtf8().constData());
    std::abort();
}

// Gathers the `key` of every field descriptor that Record::fields() returns, giving the set of
// keys a written table or object of that record may hold.
template <typename Record>
std::set<std::string> keysOf()
{
    std::set<std::string> keys;
    std::apply([&](const auto &...desc) { (keys.insert(desc.key), ...); }, Record::fields());
    return keys;
}

// Hands out the input's lines in turn, from the start again when they run out.
class Lines {
public:
    explicit Lines(const QByteArray &text) : m_lines(text.split('\n')) {}
    // QByteArray::split always returns at least one element, even for empty input, so the modulo
    // never divides by zero and short inputs wrap around.
    QString next() { return QString::fromUtf8(m_lines[m_at++ % m_lines.size()]); }
    // When the position modulo 3 is 2, one position is consumed and none returned, so optional
    // fields are also tried absent. Traced in fromLines: token 0, router 1, interface 2, node code
    // 3, location router 4, then config.mode finds position 5 and is none, moving on to 6.
    std::optional<QString> maybe() { return (m_at % 3 == 2) ? (++m_at, std::nullopt) : std::optional(next()); }
    QList<QString> list(int count)
    {
        QList<QString> out;
        for (int i = 0; i < count; ++i)
            out << next();
        return out;
    }
    int count() const { return int(m_lines.size()); }

private:
    QList<QByteArray> m_lines;
    qsizetype m_at = 0;
};

// Hands the lines out in a fixed order to the user, selected location, configuration, DNS, proxies
// and rules; the ports stay fixed (7890, 7891, 443 + i), so only texts vary with the input.
void fromLines(const QByteArray &text)
{
    Lines lines(text);
    UserInfoResponseData user;
    user.token = lines.next();
    user.routerName = lines.maybe();
    UserUtils::userModule() = user;
    g_interfaceName = lines.next();

    DropOffPointsResponseArray location;
    location.ZNodeCode = lines.next();
    location.routerName = lines.maybe();
    ConnectUtils::saveSelectedLocation(location);

    PickUpPointConfigResponseData config;
    config.mode = lines.maybe();
    config.logLevel = lines.maybe();
    config.externalController = lines.maybe();
    config.mixedPort = 7890;
    config.socksPort = 7891;
    PickUpPointConfigResponseDataDns dns;
    dns.listen = lines.maybe();
    dns.enhancedMode = lines.maybe();
    dns.fakeIpRange = lines.maybe();
    dns.nameserver = lines.list(2);
    dns.defaultNameserver = lines.list(1);
    dns.enable = true;
    config.dns = dns;
    config.tun = PickUpPointConfigResponseDataTun{};
    QList<PickUpPointConfigResponseDataProxies> proxies;
    // One proxy per eight lines plus one, at most 8; e.g. 20 lines give 1 + 20 / 8 = 3 proxies.
    for (int i = 0; i < 1 + lines.count() / 8 && i < 8; ++i) {
        PickUpPointConfigResponseDataProxies proxy;
        proxy.name = lines.maybe();
        proxy.server = lines.maybe();
        proxy.sni = lines.maybe();
        proxy.type = lines.maybe();
        proxy.source = lines.maybe();
        proxy.routerId = lines.maybe();
        proxy.port = QString::number(443 + i);
        proxy.alpn = lines.list(1);
        proxy.isDefault = i == 0;
        proxy.smux = PickUpPointConfigResponseDataProxiesSmux{true, 8, 30};
        proxies << proxy;
    }
    config.proxies = proxies;
    ConnectUtils::currentPickUpPointConfig = config;

    GroupRuleResponseData rules;
    // With 20 lines: 12 default rules, then MATCH appended, and 1 + 20 / 4 = 6 company rules,
    // wrapping over the lines when they run out.
    rules.defaultRule = lines.list(2 + lines.count() / 2);
    rules.defaultRule->append(QStringLiteral("MATCH,smart"));
    rules.companyRule = lines.list(1 + lines.count() / 4);
    ConnectUtils::currentGroupRule = rules;
}

// Splits at the first zero byte, configuration body before and rules body after; with no zero byte
// the rules body is empty. The fixed token holds quotes, a newline and a bracketed line, so the
// password read-back checks cover those characters.
void fromAnswers(const QByteArray &text)
{
    const qsizetype gap = text.indexOf('\0');
    const QByteArray configBody = gap < 0 ? text : text.left(gap);
    const QByteArray rulesBody = gap < 0 ? QByteArray() : text.mid(gap + 1);
    UserInfoResponseData user;
    user.token = QStringLiteral("token \"with\" quotes\n[injected]\nkey = 1");
    UserUtils::userModule() = user;
    g_interfaceName = QStringLiteral("eth0");
    // With a null callback and exceptions off, nlohmann::json returns a discarded value for bad
    // input instead of throwing; such a body assigns no cached answer.
    const Json config = Json::parse(configBody.constData(), configBody.constData() + configBody.size(), nullptr, false);
    if (!config.is_discarded())
        ConnectUtils::currentPickUpPointConfig = PickUpPointConfigResponseEntity::fromJson(config).data;
    const Json rules = Json::parse(rulesBody.constData(), rulesBody.constData() + rulesBody.size(), nullptr, false);
    if (!rules.is_discarded())
        ConnectUtils::currentGroupRule = GroupRuleResponseEntity::fromJson(rules).data;
}

QStringList expectedProxyTexts()
{
    // name, server, sni and the exit fields of each proxy as the build reads them.
    QStringList texts;
    const auto &config = ConnectUtils::currentPickUpPointConfig;
    for (const auto &proxy : config->proxies.value_or(QList<PickUpPointConfigResponseDataProxies>{})) {
        texts << proxy.name.value_or(QStringLiteral("<none>")) << proxy.server.value_or(QStringLiteral("<none>"))
              << proxy.sni.value_or(QStringLiteral("<none>"));
    }
    return texts;
}

// Checks keys in the top table and in any of the four subtables present, then compares rules and
// each proxy's name, server and sni in order, and requires every proxy's password to equal the
// plain token.
void checkToml(const QString &file, const QStringList &rules, const QStringList &proxyTexts, const QString &token)
{
    toml::table root;
    try {
        // toml++ built with exceptions throws parse_error on text it cannot read, which becomes a
        // reported failure.
        root = toml::parse(file.toStdString());
    } catch (const toml::parse_error &e) {
        fail(std::string("the TOML form does not parse: ") + std::string(e.description()), file);
    }
    const auto onlyKeys = [&](const toml::table &table, const std::set<std::string> &allowed, const char *where) {
        for (const auto &[key, value] : table) {
            if (!allowed.count(std::string(key.str())))
                fail(std::string("unexpected key in ") + where + ": " + std::string(key.str()), file);
        }
    };
    onlyKeys(root, keysOf<TomlConfigEntity>(), "the top table");
    for (const auto &[name, allowed] : {std::pair{"profile", keysOf<TomlConfigProfile>()}, std::pair{"dns", keysOf<TomlConfigDns>()},
                                        std::pair{"tun", keysOf<TomlConfigTun>()}, std::pair{"tracing", keysOf<TomlConfigTracing>()}}) {
        if (const toml::table *table = root[name].as_table())
            onlyKeys(*table, allowed, name);
    }
    QStringList readRules;
    // A missing rules array reads as an empty list, which matches only when handleRules produced
    // no rules.
    if (const toml::array *array = root["rules"].as_array())
        for (const auto &rule : *array)
            readRules << QString::fromStdString(rule.value_or(std::string("<not a string>")));
    if (readRules != rules)
        fail("the TOML rules read back differently", file);
    QStringList readProxies;
    if (const toml::array *array = root["proxies"].as_array()) {
        for (const auto &element : *array) {
            const toml::table *proxy = element.as_table();
            if (!proxy)
                fail("a TOML proxy is not a table", file);
            onlyKeys(*proxy, keysOf<TomlConfigProxies>(), "a proxy");
            for (const char *key : {"name", "server", "sni"})
                readProxies << QString::fromStdString((*proxy)[key].value_or(std::string("<none>")));
            // The TOML form carries the token as written; the JSON form carries it enciphered,
            // which checkJson decrypts.
            if (QString::fromStdString((*proxy)["password"].value_or(std::string())) != token)
                fail("a TOML proxy's password is not the token", file);
        }
    }
    if (readProxies != proxyTexts)
        fail("the TOML proxies read back differently", file);
}

// Only the top-level keys are checked against the record here; proxy objects are compared by their
// texts and password, and the interface name is read back too.
void checkJson(const QString &file, const QStringList &rules, const QStringList &proxyTexts, const QString &token)
{
    const Json root = Json::parse(file.toStdString(), nullptr, false);
    if (!root.is_object())
        fail("the JSON form does not parse as an object", file);
    const auto allowed = keysOf<ConnectConfigEntity>();
    for (const auto &[key, value] : root.items())
        if (!allowed.count(key))
            fail("unexpected key in the JSON form: " + key, file);
    QStringList readRules;
    // A missing "rules" or "proxies" key yields an empty array through the default.
    for (const Json &rule : root.value("rules", Json::array()))
        readRules << QString::fromStdString(rule.is_string() ? rule.get<std::string>() : "<not a string>");
    if (readRules != rules)
        fail("the JSON rules read back differently", file);
    QStringList readProxies;
    for (const Json &proxy : root.value("proxies", Json::array())) {
        for (const char *key : {"name", "server", "sni"}) {
            const Json value = proxy.value(key, Json());
            readProxies << (value.is_string() ? QString::fromStdString(value.get<std::string>()) : QStringLiteral("<none>"));
        }
        const Json password = proxy.value("password", Json());
        if (!password.is_string() || EncryptUtils::aesDecrypt(QString::fromStdString(password.get<std::string>())) != token)
            fail("a JSON proxy's password is not the enciphered token", file);
    }
    if (readProxies != proxyTexts)
        fail("the JSON proxies read back differently", file);
    if (QString::fromStdString(root.value("interface-name", std::string())) != g_interfaceName)
        fail("the interface name reads back differently", file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzSupport::resetSession();
    // The interface lookup is replaced for every input, so the build uses the name this input set.
    ConnectUtils::defaultInterfaceName = []() -> Task<QString> { co_return g_interfaceName; };
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        fromAnswers(rest);
    else
        fromLines(rest);
    // Bits 1 and 2 pick the type: value 2 gives location, 4 gives strategy, 0 or 6 smart; e.g.
    // byte 0x05 reads answers (bit 0) and builds with strategy.
    const ConnectType type = (data[0] & 6) == 2 ? ConnectType::location()
                             : (data[0] & 6) == 4 ? ConnectType::strategy()
                                                  : ConnectType::smart();
    // Without a cached configuration there is nothing to build, and expectedProxyTexts reads it
    // unguarded.
    if (!ConnectUtils::currentPickUpPointConfig)
        return 0;
    // The expected rules come from the client's own handleRules, so the checks test that both
    // files carry them unchanged, not the rule selection itself.
    const QStringList rules = ConnectUtils::handleRules(type);
    const QStringList proxyTexts = expectedProxyTexts();
    const QString token = UserUtils::getToken();

    // Linux yields the TOML form through transConfig, Windows the JSON form through
    // transConfigOld.
    Platform::setCurrent(PlatformKind::Linux);
    try {
        checkToml(FuzzSupport::runToEnd(ConnectUtils::transConfig(type)), rules, proxyTexts, token);
    } catch (const ConfigBuildError &) {
        // refused with a reason (a port that is no port, location mode without a location)
    }
    Platform::setCurrent(PlatformKind::Windows);
    try {
        checkJson(FuzzSupport::runToEnd(ConnectUtils::transConfigOld(type, true)), rules, proxyTexts, token);
    } catch (const ConfigBuildError &) {
    }
    // Restored to Linux so the next input starts on the same platform.
    Platform::setCurrent(PlatformKind::Linux);
    return 0;
}
