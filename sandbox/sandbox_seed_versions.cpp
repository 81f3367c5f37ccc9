// Demo version records (the build's own version, so nothing is offered
// until a test publishes a newer one) and IP information per country.

#include "sandbox_seed.h"
#include "sandbox_state.h"

#include "build_settings.h"

namespace {
// Builds a seeded version record whose versionName and versionCode are the build's own, so a
// client of this build finds nothing newer. The digest is empty, the size is zero and the download
// path is "/download/" followed by the package name.
SandboxJson versionRecord(qint64 id, const char *type, const char *package)
{
    const std::string version = build_settings::versionName;
    SandboxJson record = SandboxJson::object();
    record["apkMd5"] = "";
    record["apkSize"] = 0;
    record["createdAt"] = "2024-01-15 10:00:00";
    record["downloadURL"] = std::string("/download/") + package;
    record["id"] = id;
    record["minVersionCode"] = "";
    record["modifyContent"] = "Sandbox release " + version;
    record["type"] = type;
    record["updateStatus"] = 1;
    record["updatedAt"] = "2024-01-15 10:00:00";
    record["versionCode"] = build_settings::buildNumber;
    record["versionName"] = version;
    return record;
}

// Builds an IP record whose range is the whole last-octet block of the address. The text up to the
// last dot, e.g. "a.b.c" from "a.b.c.10", gets ".0" and ".255" appended as startIp and endIP.
SandboxJson ipInfo(const char *ip, const char *country, const char *code, const char *province, const char *city,
                   const char *isp)
{
    const std::string block = std::string(ip).substr(0, std::string(ip).rfind('.'));
    return {{"request", ip},          {"startIp", block + ".0"}, {"endIP", block + ".255"},
            {"country", country},     {"country_code", code},    {"province", province},
            {"city", city},           {"isp", isp},              {"source", "trevo-sandbox"}};
}
} // namespace

// Adds one version record per client type, under the same keys that publishRelease replaces. IP
// information is keyed by upper-case country code, the form that setIpCountry stores.
void seedVersionsAndIpInfo(SandboxState &state)
{
    auto &versions = state.content.versions;
    versions.insert(QStringLiteral("windows"), SandboxJson::array({versionRecord(1, "windows", "trevo-windows.zip")}));
    versions.insert(QStringLiteral("mac"), SandboxJson::array({versionRecord(2, "mac", "trevo-mac.dmg")}));
    versions.insert(QStringLiteral("androidOfficial"),
                    SandboxJson::array({versionRecord(3, "androidOfficial", "trevo-android.apk")}));
    versions.insert(QStringLiteral("ios"), SandboxJson::array({versionRecord(4, "ios", "trevo-ios.html")}));
    // Desktop builds without a variant of their own (Linux) ask with "unknown".
    versions.insert(QStringLiteral("unknown"), SandboxJson::array({versionRecord(5, "unknown", "trevo-linux.tar.gz")}));

    auto &infos = state.content.ipInfos;
    infos.insert(QStringLiteral("CN"), ipInfo("192.0.2.10", "China", "CN", "Shanghai", "Shanghai", "Sandbox Telecom"));
    infos.insert(QStringLiteral("US"), ipInfo("192.0.2.20", "United States", "US", "California", "San Jose",
                                              "Sandbox Broadband"));
    infos.insert(QStringLiteral("JP"), ipInfo("192.0.2.30", "Japan", "JP", "Tokyo", "Tokyo", "Sandbox Hikari"));
    infos.insert(QStringLiteral("DE"), ipInfo("192.0.2.40", "Germany", "DE", "Hesse", "Frankfurt", "Sandbox Netz"));
    infos.insert(QStringLiteral("KP"), ipInfo("192.0.2.50", "North Korea", "KP", "Pyongyang", "Pyongyang",
                                              "Sandbox Star"));
}
