/*
 * Looks up per-country content with a fallback entry, and builds IP information for the configured
 * country.
 */
#include "sandbox_content.h"

const SandboxJson &SandboxContent::perCountry(const QHash<QString, SandboxJson> &table, const QString &country)
{
    static const SandboxJson none;
    // Codes are upper-cased first, so "cn" finds "CN"; an unknown code falls back to the "" entry,
    // then to a shared default-constructed value.
    auto it = table.constFind(country.toUpper());
    if (it == table.cend())
        it = table.constFind(QString());
    return it == table.cend() ? none : it.value();
}

SandboxJson SandboxContent::ipInfo() const
{
    const QString code = ipCountry.toUpper();
    if (const auto it = ipInfos.constFind(code); it != ipInfos.cend())
        return it.value();
    // A country without seeded details still answers with its code.
    return {{"request", "192.0.2.10"}, {"startIp", "192.0.2.0"}, {"endIP", "192.0.2.255"},
            {"country", code.toStdString()}, {"country_code", code.toStdString()}, {"province", ""},
            {"city", ""}, {"isp", "Sandbox ISP"}, {"source", "trevo-sandbox"}};
}
