/*
 * Implements the pure building steps: splicing and filtering rules, pointing default proxies at
 * the chosen exit, and checking port values, where bad input throws ConfigBuildError instead of
 * yielding a wrong file.
 */
#include "connection/core_config_steps.h"

#include "connection/connect_utils.h"

#include <algorithm>

namespace {
const QString geoPrefix = QStringLiteral("GEO");
const QString matchSmartPrefix = QStringLiteral("MATCH,smart");

// Index of the first rule with the prefix, or -1; the match is case-sensitive, so "geoip" does not
// count.
qsizetype firstStartingWith(const QStringList &rules, const QString &prefix)
{
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (rules[i].startsWith(prefix))
            return i;
    }
    return -1;
}
} // namespace

QStringList CoreConfigSteps::insertCompanyRules(QStringList defaultRules, const QStringList &companyRules)
{
    if (companyRules.isEmpty())
        return defaultRules;
    qsizetype at = firstStartingWith(defaultRules, geoPrefix);
    // A GEO rule wins even when a "MATCH,smart" rule comes earlier in the list.
    if (at < 0)
        at = firstStartingWith(defaultRules, matchSmartPrefix);
    if (at < 0)
        return defaultRules;
    // Inserting at at + i keeps the company order: defaults [A, GEO1, MATCH,smart] with company
    // [C1, C2] give at = 1 and [A, C1, C2, GEO1, MATCH,smart].
    for (qsizetype i = 0; i < companyRules.size(); ++i)
        defaultRules.insert(at + i, companyRules[i]);
    return defaultRules;
}

QStringList CoreConfigSteps::applyConnectTypeToRules(QStringList rules, const ConnectType &type)
{
    if (type == ConnectType::location())
        rules.removeIf([](const QString &rule) { return rule.startsWith(geoPrefix); });
    return rules;
}

QList<PickUpPointConfigResponseDataProxies> CoreConfigSteps::applyExitOverride(
    QList<PickUpPointConfigResponseDataProxies> proxies, const ConnectType &type,
    const std::function<DropOffPointsResponseArray()> &readSelectedLocation,
    const std::optional<QString> &userRouterName)
{
    std::optional<DropOffPointsResponseArray> location; // read once, when first needed
    for (auto &proxy : proxies) {
        if (proxy.isDefault.value_or(false)) {
            if (type == ConnectType::location()) {
                if (!location)
                    location = readSelectedLocation();
                // An absent ZNodeCode and an empty one both throw; the check repeats for each
                // default proxy, though the location was read only once.
                if (location->ZNodeCode.value_or(QString()).isEmpty())
                    throw ConfigBuildError("location mode without a stored location");
                proxy.source = location->ZNodeCode;
                proxy.routerId = location->routerName;
            } else {
                proxy.routerId = userRouterName;
            }
        }
        // Runs for every proxy, default or not, so none leaves with an absent source or router.
        proxy.source = proxy.source.value_or(QString());
        proxy.routerId = proxy.routerId.value_or(QString());
    }
    return proxies;
}

std::optional<int> CoreConfigSteps::proxyPort(const PickUpPointConfigResponseDataProxies &proxy)
{
    if (!proxy.port)
        return std::nullopt;
    const QString &text = *proxy.port;
    // The length cap keeps toInt within range: "99999" passes this test and then fails the range
    // check, while "", "+80" and " 80" fail here.
    const bool digitsOnly = !text.isEmpty() && text.size() <= 5 &&
                            std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // -1 sends text that is not all digits into the same throw as an out-of-range number.
    const int port = digitsOnly ? text.toInt() : -1;
    if (port < 0 || port > 65535)
        throw ConfigBuildError("a proxy port is not a port number");
    return port;
}

int CoreConfigSteps::servicePort(const std::optional<qint64> &port)
{
    // An absent port becomes 0, which passes; on Android, getPorts leaves a socks port of 0
    // unchanged.
    const qint64 value = port.value_or(0);
    if (value < 0 || value > 65535)
        throw ConfigBuildError("a local port of the configuration is not a port number");
    return int(value);
}
