#pragma once
// The service's published content as the sandbox serves it: the location
// catalogue, connection configurations, group rules, version records and IP
// information. Seeded with demo data; tests may change any of it.

#include "sandbox_http.h"

#include <QHash>
#include <QStringList>

struct SandboxContent {
    // The catalogue in its three parts (arrays of location objects).
    SandboxJson beginArray = SandboxJson::array();
    SandboxJson array = SandboxJson::array();
    SandboxJson endArray = SandboxJson::array();

    // Country code -> payload; the entry under "" answers every other country.
    QHash<QString, SandboxJson> pickUpConfigs;
    QHash<QString, SandboxJson> groupRules;
    // Device type ("windows", "mac", ...) -> array of version records. A
    // "downloadURL" starting with "/" is served relative to the sandbox's origin.
    QHash<QString, SandboxJson> versions;
    // Country code -> IP information object.
    QHash<QString, SandboxJson> ipInfos;

    qint64 inviteGiftHour = 72;
    QString ipCountry = QStringLiteral("CN");
    QStringList blockedCountries{QStringLiteral("KP")};

    const SandboxJson &pickUpConfigFor(const QString &country) const { return perCountry(pickUpConfigs, country); }
    const SandboxJson &groupRuleFor(const QString &country) const { return perCountry(groupRules, country); }
    // The IP information of the current country.
    SandboxJson ipInfo() const;

private:
    static const SandboxJson &perCountry(const QHash<QString, SandboxJson> &table, const QString &country);
};
