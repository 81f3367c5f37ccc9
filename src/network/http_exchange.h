#pragma once
#include "common/task.h"
#include "network/dio_manager.h"
#include <QMap>
#include "network/request_options.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <variant>

// An answer with a status of 200-299: headers in order and the decoded body
// (JSON for a JSON content type, otherwise the text as a JSON string).
struct HttpAnswer {
    int status = 0;
    QList<QPair<QString, QString>> headers;
    Json body;
    QString bodyText() const;
};

// Any other outcome. A bad response carries the answer it got.
struct HttpFailure {
    enum class Kind { timeout, badResponse, cancel, connection, other };
    Kind kind;
    QString text;
    std::optional<HttpAnswer> answer;
};

using HttpOutcome = std::variant<HttpAnswer, HttpFailure>;

// One HTTP exchange with a client's time-outs, redirect limit and console log.
class HttpExchange {
public:
    HttpExchange(HttpClient &client, QString method, QString url, std::optional<QMap<QString, QString>> query,
                 RequestBody body, RequestOptions options);

    Task<HttpOutcome> run();

private:
    HttpClient &m_client;
    QString m_method;
    QString m_url;
    std::optional<QMap<QString, QString>> m_query;
    RequestBody m_body;
    RequestOptions m_options;
};
