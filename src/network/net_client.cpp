/*
 * Sends every service call through one path: get, post and deleteRequest forward to _sendRequest.
 * _sendRequest sets the api client's time-outs, logs a request record, awaits an HttpExchange and
 * turns its outcome into a NetResponse. A 2xx answer becomes code "success" with the body as data,
 * and New-Token headers are passed to NetHooks. Any failure, returned or thrown, adds IP and
 * lookup diagnostics to the response record, then handleException maps it to a message and may
 * report an event. The response record is logged in every case.
 */
#include "network/net_client.h"

#include "common/async.h"
#include "common/date_time_text.h"
#include "internationalization/message.h"
#include "network/dio_manager.h"
#include "network/http_exchange.h"
#include "network/special_error_codes.h"
#include "tools/logger/logger_manager.h"
#include "tools/utils.h"

namespace {
// Formats pairs as {key: value, ...} in list order, and an empty list as {}. For example,
// (a,1),(b,2) gives {a: 1, b: 2}.
QString mapText(const QList<QPair<QString, QString>> &entries)
{
    QStringList parts;
    for (const auto &e : entries)
        parts << e.first + QStringLiteral(": ") + e.second;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// An absent query prints null and an empty one {}. QMap supplies the entries in key order.
QString queryText(const std::optional<QMap<QString, QString>> &query)
{
    if (!query)
        return QStringLiteral("null");
    QList<QPair<QString, QString>> entries;
    for (auto it = query->cbegin(); it != query->cend(); ++it)
        entries.append({it.key(), it.value()});
    return mapText(entries);
}

// A form file prints only its field and file name, never its bytes. An empty body prints null.
QString bodyText(const RequestBody &body)
{
    if (const Json *json = std::get_if<Json>(&body))
        return QString::fromStdString(json->dump());
    if (const QString *text = std::get_if<QString>(&body))
        return *text;
    if (const FormFile *file = std::get_if<FormFile>(&body))
        return QStringLiteral("FormData(") + file->field + QStringLiteral(": ") + file->fileName + QLatin1Char(')');
    return QStringLiteral("null");
}

QString networkErrorText() { return Messages::tr(QStringLiteral("networkError")); }

// Maps a failed exchange to the result the callers see, reporting it as a
// usage event and acting on the service's session error codes.
NetResponse handleException(const HttpFailure &failure, const QString &url, const QString &parameters)
{
    NetResponse result;
    std::optional<QString> eventResponse;
    switch (failure.kind) {
    case HttpFailure::Kind::timeout:
        result.msg = networkErrorText() + QLatin1Char('(') + Messages::tr(QStringLiteral("timeOut")) + QLatin1Char(')');
        eventResponse = result.msg;
        break;
    case HttpFailure::Kind::badResponse: {
        const Json &body = failure.answer ? failure.answer->body : Json();
        // A bad response whose body is not an object, or has no code that converts to text, keeps
        // the exchange's text and reports no event.
        if (!body.is_object()) {
            result.msg = failure.text;
            break;
        }
        // The envelope's fields in order; the code is acted on before a
        // missing message or flag makes the envelope unreadable.
        const auto code = jsonConvert().convert<QString>(body.value("code", Json()));
        if (!code) {
            result.msg = failure.text;
            break;
        }
        // The code is acted on even when msg or success later prove unusable.
        SpecialErrorCodes::handle(*code);
        const auto msg = jsonConvert().convert<QString>(body.value("msg", Json()));
        const auto success = jsonConvert().convert<bool>(body.value("success", Json()));
        // The test is on presence only: a success value that converts to bool, true or false, is
        // enough. The envelope is then used whole, with the body as data and its dump as the event
        // text.
        if (!msg || !success) {
            result.msg = failure.text;
            break;
        }
        result.code = *code;
        result.msg = *msg;
        result.data = body;
        eventResponse = QString::fromStdString(body.dump());
        break;
    }
    case HttpFailure::Kind::cancel:
        // Puts "cancel" in full-width brackets after the localized network error.
        result.msg = networkErrorText() + QStringLiteral("\uFF08cancel\uFF09");
        eventResponse = result.msg;
        break;
    case HttpFailure::Kind::connection:
    case HttpFailure::Kind::other:
        result.msg = networkErrorText();
        eventResponse = result.msg;
        break;
    }
    // The event is sent only when a text was chosen and the hook is wired.
    if (eventResponse && NetHooks::current().networkError)
        NetHooks::current().networkError(url, parameters, *eventResponse);
    return result;
}
} // namespace

NetHooks &NetHooks::current()
{
    // A single instance is created on the first call, and its hooks stay empty until they are set.
    static NetHooks hooks;
    return hooks;
}

// get alone passes needGetIpInfo through; post and deleteRequest always refresh IP info on
// failure. Only post forwards a time-out.
Task<NetResponse> NetClient::get(QString url, bool needGetIpInfo, std::optional<RequestOptions> options,
                                 std::optional<QMap<QString, QString>> queryParameters)
{
    co_return co_await _sendRequest(QString::fromLatin1("get"), std::move(url), std::move(queryParameters), RequestBody{},
                                    std::move(options), std::nullopt, needGetIpInfo);
}

Task<NetResponse> NetClient::post(QString url, RequestBody data, std::optional<RequestOptions> options,
                                  std::optional<int> timeout)
{
    co_return co_await _sendRequest(QString::fromLatin1("post"), std::move(url), std::nullopt, std::move(data),
                                    std::move(options), timeout, true);
}

Task<NetResponse> NetClient::deleteRequest(QString url, RequestBody body, std::optional<RequestOptions> options)
{
    co_return co_await _sendRequest(QString::fromLatin1("delete"), std::move(url), std::nullopt, std::move(body),
                                    std::move(options), std::nullopt, true);
}

Task<NetResponse> NetClient::_sendRequest(QString method, QString url, std::optional<QMap<QString, QString>> query,
                                          RequestBody body, std::optional<RequestOptions> options,
                                          std::optional<int> timeout, bool needGetIpInfo)
{
    HttpClient &client = DioManager::instance().apiClient();
    const QString parameters = queryText(query);
    QStringList responseLines;
    bool responseStarted = false;
    NetResponse result;
    std::optional<HttpFailure> failure;

    try {
        const int limit = timeout.value_or(10000);
        // All three limits on the shared api client become timeout, or 10000 ms by default, and
        // stay set until the next call. For example, logout passes 5000.
        client.connectTimeout = client.sendTimeout = client.receiveTimeout = limit;

        RequestOptions requestOptions = options.value_or(RequestOptions{});
        // Setting accept-language here means the exchange finds one and does not add the client's
        // own.
        requestOptions.setHeader(QStringLiteral("accept-language"), Messages::acceptLanguage());

        const QString requestRecord =
            QStringLiteral("*** Request ***\n") + QStringLiteral("uri: ") + url + QLatin1Char('\n') +
            QStringLiteral("method: ") + method + QLatin1Char('\n') + QStringLiteral("requestDate: ") +
            QString::number(DateTimeText::epochMillis()) + QLatin1Char('\n') + QStringLiteral("connectTimeout: ") +
            QString::number(client.connectTimeout) + QLatin1Char('\n') + QStringLiteral("sendTimeout: ") +
            QString::number(client.sendTimeout) + QLatin1Char('\n') + QStringLiteral("receiveTimeout: ") +
            QString::number(client.receiveTimeout) + QLatin1Char('\n') + QStringLiteral("headers: ") +
            mapText(requestOptions.headers) + QLatin1Char('\n') + QStringLiteral("data: ") + bodyText(body) +
            QLatin1Char('\n');
        // Logged before sending, so the request appears even when the exchange fails.
        writeOperationLog(requestRecord, LogLevel::info, true);

        HttpExchange exchange(client, method, url, query, body, requestOptions);
        const HttpOutcome outcome = co_await exchange.run();

        if (const HttpAnswer *answer = std::get_if<HttpAnswer>(&outcome)) {
            responseStarted = true;
            responseLines << QStringLiteral("*** Response ***") << QStringLiteral("uri: ") + url
                          << QStringLiteral("responseDate: ") + QString::number(DateTimeText::epochMillis());
            // Each New-Token header goes to the hook in order, when the hook is wired.
            for (const auto &header : answer->headers) {
                if (header.first.compare(QLatin1String("New-Token"), Qt::CaseInsensitive) == 0 &&
                    NetHooks::current().newToken)
                    NetHooks::current().newToken(header.second);
            }
            // The exchange hands over only answers with a status of 200-299.
            result = NetResponse{QStringLiteral("success"), std::nullopt, answer->body};
            QStringList headerLines;
            for (const auto &header : answer->headers)
                headerLines << header.first + QStringLiteral(": ") + header.second;
            responseLines << QStringLiteral("statusCode: ") + QString::number(answer->status)
                          << QStringLiteral("headers: ") + headerLines.join(QLatin1Char('\n'))
                          << QStringLiteral("Response Text:") + answer->bodyText();
        } else {
            failure = std::get<HttpFailure>(outcome);
        }
    } catch (const std::exception &e) {
        failure = HttpFailure{HttpFailure::Kind::other, QString::fromUtf8(e.what()), {}};
    }

    if (failure) {
        // Lines already built for an answer survive only when an exception struck after the answer
        // arrived.
        if (!responseStarted)
            responseLines.clear();
        responseLines << QStringLiteral("err: ") + failure->text;
        // What follows only adds to the record; nothing of it may reach the caller.
        try {
            // Each diagnostic has its own try, so one that throws does not skip the next ones or
            // the mapping.
            if (needGetIpInfo && NetHooks::current().refreshIpInfo)
                co_await NetHooks::current().refreshIpInfo(); // renews the stored IP information
        } catch (const std::exception &e) {
            responseLines << QStringLiteral("ipInfo: ") + QString::fromUtf8(e.what());
        }
        try {
            // The addresses go into the record, or the lookup's error text when it throws.
            const QList<QHostAddress> addresses = co_await Utils::lookup(url);
            responseLines << QStringLiteral("lookup:") + Utils::addressListText(addresses);
        } catch (const std::exception &e) {
            responseLines << QStringLiteral("lookup: ") + QString::fromUtf8(e.what());
        }
        try {
            // If mapping throws, the caller still gets the plain network error message and no
            // code.
            result = handleException(*failure, url, parameters);
        } catch (const std::exception &e) {
            result = NetResponse{std::nullopt, networkErrorText(), std::nullopt};
            responseLines << QStringLiteral("err: ") + QString::fromUtf8(e.what());
        }
    }

    // Written after every await, for success and failure alike, so the record includes the
    // diagnostics.
    writeOperationLog(responseLines.join(QLatin1Char('\n')) + QLatin1Char('\n'), LogLevel::info, true);
    co_return result;
}
