#pragma once
// Route table of the sandbox: exact (method, path) routes plus prefix routes
// for address families such as "/download/". Unknown addresses answer 404 and
// a known address with another method 405, both in the envelope.

#include "sandbox_http.h"

#include <functional>
#include <vector>

struct SandboxState;

using SandboxHandler = std::function<SandboxReply(const SandboxRequest &, SandboxState &)>;

class SandboxRouter {
public:
    void add(const QByteArray &method, const QString &path, SandboxHandler handler);
    void addPrefix(const QByteArray &method, const QString &prefix, SandboxHandler handler);

    SandboxReply dispatch(const SandboxRequest &request, SandboxState &state) const;

private:
    struct Route {
        QByteArray method;
        QString path;
        bool isPrefix = false;
        SandboxHandler handler;
    };
    std::vector<Route> m_routes;
};

// Prefixes of the service's REST addresses.
namespace sandbox_path {
// Named after the client's endpoint classes.
inline const QString api = QStringLiteral("/norvale/api");
inline const QString baseApi = api + QStringLiteral("/base");
inline const QString baseClientUserApi = api + QStringLiteral("/clientUser");
inline const QString clientApi = api + QStringLiteral("/client");
inline const QString clientUserApi = api + QStringLiteral("/base/clientUser");
inline const QString deviceApi = api + QStringLiteral("/device");
inline const QString dropOffPointApi = api + QStringLiteral("/dropOffPoint");
inline const QString groupRuleApi = api + QStringLiteral("/groupRule");
inline const QString pickUpPointApi = api + QStringLiteral("/pickUpPoint");
inline const QString reportApi = api + QStringLiteral("/report");
inline const QString control = QStringLiteral("/__sandbox");
} // namespace sandbox_path

// One registration function per endpoint group.
void addAccountRoutes(SandboxRouter &router);    // sign-in, tokens, sign-up, password reset, device removal
void addUserRoutes(SandboxRouter &router);       // the signed-in user's record, password, account, devices
void addLocationRoutes(SandboxRouter &router);   // catalogue and favourites
void addConnectionRoutes(SandboxRouter &router); // pick-up point config, group rules, IP information, region
void addClientRoutes(SandboxRouter &router);     // version query, invitation description
void addReportRoutes(SandboxRouter &router);     // feedback and log upload
void addGeoipRoutes(SandboxRouter &router);      // GeoIP database download and its digest
void addControlRoutes(SandboxRouter &router);    // "/__sandbox/..." test controls
