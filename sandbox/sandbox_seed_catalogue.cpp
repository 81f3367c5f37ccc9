// The demo location catalogue: eight exit locations in seven countries.

#include "sandbox_seed.h"
#include "sandbox_state.h"

namespace {
// One row of the catalogue table; every field is a string literal that location copies into JSON.
struct LocationSeed {
    const char *continent;
    const char *city;
    const char *cityCode;
    const char *countryCode;
    const char *country;
    const char *node;
    const char *ip; // documentation address ranges only
    const char *isp;
};

// Turns a row into a catalogue entry. Apart from the row's own fields, each entry gets the same
// values: online status, routerName as "router-" followed by the node code, and one ipInfo with
// port 443 and ping port 8443.
SandboxJson location(const LocationSeed &seed)
{
    SandboxJson entry = SandboxJson::object();
    entry["continent"] = seed.continent;
    entry["city"] = seed.city;
    entry["cityCode"] = seed.cityCode;
    entry["countryCode"] = seed.countryCode;
    entry["country"] = seed.country;
    entry["ZNodeCode"] = seed.node;
    entry["status"] = "online";
    entry["iconUrl"] = "";
    entry["plat"] = "official";
    entry["pickUpPoint"] = "pick-sbx-01";
    entry["routerName"] = std::string("router-") + seed.node;
    entry["ipInfo"] = SandboxJson::array({{{"ip", seed.ip}, {"isp", seed.isp}, {"port", "443"}, {"pingPort", "8443"}}});
    entry["isFavorite"] = false;
    return entry;
}
} // namespace

// Two featured rows go to beginArray, five to array and one to endArray, giving the eight
// locations; the order within each list is kept.
void seedCatalogue(SandboxState &state)
{
    const LocationSeed featured[] = {
        {"Asia", "Tokyo", "TYO", "JP", "Japan", "jp-tyo-01", "203.0.113.11", "Sandbox Japan"},
        {"Asia", "Singapore", "SIN", "SG", "Singapore", "sg-sin-01", "203.0.113.21", "Sandbox Singapore"},
    };
    const LocationSeed regular[] = {
        {"Asia", "Osaka", "OSA", "JP", "Japan", "jp-osa-01", "203.0.113.12", "Sandbox Japan"},
        {"Asia", "Hong Kong", "HKG", "HK", "Hong Kong", "hk-hkg-01", "203.0.113.31", "Sandbox Hong Kong"},
        {"North America", "Los Angeles", "LAX", "US", "United States", "us-lax-01", "198.51.100.11", "Sandbox US"},
        {"North America", "New York", "NYC", "US", "United States", "us-nyc-01", "198.51.100.12", "Sandbox US"},
        {"Europe", "Frankfurt", "FRA", "DE", "Germany", "de-fra-01", "198.51.100.21", "Sandbox Germany"},
    };
    const LocationSeed last[] = {
        {"Europe", "London", "LON", "GB", "United Kingdom", "gb-lon-01", "198.51.100.31", "Sandbox UK"},
    };
    for (const auto &seed : featured)
        state.content.beginArray.push_back(location(seed));
    for (const auto &seed : regular)
        state.content.array.push_back(location(seed));
    for (const auto &seed : last)
        state.content.endArray.push_back(location(seed));
}
