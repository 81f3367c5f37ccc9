// The GeoIP database download and its published digest. Public files: no
// session needed, like the service's download host.

#include "sandbox_router.h"
#include "sandbox_state.h"

namespace {
SandboxReply database(const SandboxRequest &, SandboxState &state)
{
    SandboxGeoip &geoip = state.geoip;
    SandboxReply reply = SandboxReply::raw(200, "application/octet-stream", geoip.database);
    if (geoip.truncatedDownloads > 0) {
        --geoip.truncatedDownloads;
        reply.sendOnlyBytes = geoip.database.size() / 2;
    }
    return reply;
}

SandboxReply digest(const SandboxRequest &, SandboxState &state)
{
    return SandboxReply::raw(200, "text/plain; charset=utf-8", state.geoip.digestFileBody());
}
} // namespace

void addGeoipRoutes(SandboxRouter &router)
{
    router.add("GET", SandboxGeoip::databasePath, database);
    router.add("GET", SandboxGeoip::digestPath, digest);
}
