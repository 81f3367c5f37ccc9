#pragma once
// The pure steps of building the core's configuration file: each takes its
// input and returns its output, reads no stored state, and is tested alone.
// ConnectUtils's builders feed them from the cached answers and the store.

#include "config/enum_obj.h"
#include "module/drop_off_points_response_entity.h"
#include "module/pick_up_point_config_response_entity.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace CoreConfigSteps {

// The company rules inserted, in their order, before the first default rule
// that starts with "GEO", else before the first that starts with
// "MATCH,smart"; with neither they are left out.
QStringList insertCompanyRules(QStringList defaultRules, const QStringList &companyRules);

// Location mode sends everything through the chosen exit: every rule that
// starts with "GEO" goes (company rules included). Other modes keep all.
QStringList applyConnectTypeToRules(QStringList rules, const ConnectType &type);

// Points the proxies marked "is-default" at the chosen exit:
// - location mode: source := the stored location's ZNodeCode, router := its
//   routerName. The location is read once, at the first default proxy; one
//   without a ZNodeCode throws ConfigBuildError (the core would otherwise be
//   sent to no exit at all).
// - every other mode: router := the user's routerName, source as sent.
// Every proxy leaves with a text source and router (an absent one becomes
// ""), so no form of the file ever carries null there.
QList<PickUpPointConfigResponseDataProxies> applyExitOverride(
    QList<PickUpPointConfigResponseDataProxies> proxies, const ConnectType &type,
    const std::function<DropOffPointsResponseArray()> &readSelectedLocation,
    const std::optional<QString> &userRouterName);

// The proxy's port as a number: none when the service sent none; throws
// ConfigBuildError when it is not a decimal port number (0..65535).
std::optional<int> proxyPort(const PickUpPointConfigResponseDataProxies &proxy);

// A local port the service sent: 0 when absent; throws ConfigBuildError when
// it is not a port number (0..65535).
int servicePort(const std::optional<qint64> &port);

} // namespace CoreConfigSteps
