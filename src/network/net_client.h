#pragma once
#include "common/task.h"
#include "network/net_response.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>
#include <variant>

// One file of a multipart form upload.
struct FormFile {
    QString field;
    QString fileName;
    QByteArray bytes;
    QString contentType = QStringLiteral("application/octet-stream");
};

// A request body: none, JSON, plain text, or a multipart form with one file.
using RequestBody = std::variant<std::monostate, Json, QString, FormFile>;

struct RequestOptions {
    // Request headers in the order they are sent.
    QList<QPair<QString, QString>> headers;
    // Content type for bodies other than the default JSON one.
    QString contentType;

    void setHeader(const QString &name, const QString &value);
    static RequestOptions withToken(const QString &token);
};

// Every call of the service's REST API goes through here. Nothing throws to
// the callers: every failure becomes a NetResponse with a readable message.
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
