#pragma once

namespace Inspector {
// Automation runs an already built client against a local stand-in of the
// service: TREVO_INSPECTOR_API_ORIGIN replaces the API and GeoIP origins and
// TREVO_INSPECTOR_WEBSOCKET_URL the push channel address of the environment
// record. Without them the build's addresses stay.
void pointAtStandInFromEnvironment();
} // namespace Inspector
