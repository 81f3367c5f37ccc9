#pragma once
#include "common/task.h"
#include "network/net_hooks.h"
#include "network/net_response.h"
#include "network/request_options.h"

#include <QMap>
#include <QString>
#include <optional>

// Every call of the service's REST API goes through here. Nothing throws to
// the callers: every failure becomes a NetResponse with a readable message.
// What it needs from the session and analytics comes through NetHooks.
class NetClient {
public:
    static Task<NetResponse> get(QString url, bool needGetIpInfo = true, std::optional<RequestOptions> options = {},
                                 std::optional<QMap<QString, QString>> queryParameters = {});
    static Task<NetResponse> post(QString url, RequestBody data = {}, std::optional<RequestOptions> options = {},
                                  std::optional<int> timeout = {});
    // The HTTP DELETE call (named so because "delete" is a C++ keyword).
    static Task<NetResponse> deleteRequest(QString url, RequestBody body = {}, std::optional<RequestOptions> options = {});

    static Task<NetResponse> _sendRequest(QString method, QString url, std::optional<QMap<QString, QString>> query,
                                          RequestBody body, std::optional<RequestOptions> options,
                                          std::optional<int> timeout, bool needGetIpInfo);
};
