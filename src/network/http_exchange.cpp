/*
 * Performs one HTTP request on an HttpClient and sorts the outcome into an HttpAnswer or an
 * HttpFailure. run builds the URL, headers and body, optionally prints the request and the answer
 * to stdout with token headers masked, then sends and waits for finished. A single-shot timer,
 * restarted whenever bytes move, aborts a stalled transfer. The final status picks the result: no
 * status is a network failure, a non-2xx is a bad response that carries the decoded answer, and a
 * 2xx becomes an HttpAnswer.
 */
#include "network/http_exchange.h"

#include "common/async.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <cstdio>

namespace {
// Printed instead of the value of each header that isMaskedHeader accepts, so token values never
// reach the console.
const char *kMask = "******";

bool isMaskedHeader(const QString &name)
{
    return name.compare(QLatin1String("x-token"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("New-Token"), Qt::CaseInsensitive) == 0;
}

void consoleLine(const QString &line) { std::fprintf(stdout, "%s\n", line.toUtf8().constData()); }

void consoleHeaders(const QList<QPair<QString, QString>> &headers)
{
    for (const auto &h : headers)
        consoleLine(QStringLiteral(" %1: %2").arg(h.first, isMaskedHeader(h.first) ? QString::fromLatin1(kMask) : h.second));
}

// Parses JSON only when the content type mentions json and the body is not blank; invalid JSON
// throws. Any other body, including a blank JSON one, becomes a JSON string of its UTF-8 text. For
// example, text/plain "ok" gives the string "ok".
Json decodeBody(const QByteArray &bytes, const QString &contentType)
{
    if (contentType.contains(QLatin1String("json"), Qt::CaseInsensitive) && !bytes.trimmed().isEmpty()) {
        // The last argument turns exceptions off, so invalid input yields a discarded value, which
        // is checked next.
        Json decoded = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (decoded.is_discarded())
            throw std::runtime_error("FormatException: the answer is not valid JSON");
        return decoded;
    }
    return Json(QString::fromUtf8(bytes).toStdString());
}
} // namespace

QString HttpAnswer::bodyText() const
{
    // A string body comes back as it is, and any other JSON as its compact dump.
    return body.is_string() ? QString::fromStdString(body.get<std::string>()) : QString::fromStdString(body.dump());
}

HttpExchange::HttpExchange(HttpClient &client, QString method, QString url, std::optional<QMap<QString, QString>> query,
                           RequestBody body, RequestOptions options)
    : m_client(client), m_method(std::move(method)), m_url(std::move(url)), m_query(std::move(query)),
      m_body(std::move(body)), m_options(std::move(options))
{
}

Task<HttpOutcome> HttpExchange::run()
{
    QUrl url(m_url);
    // Adds the items to any query the URL already has. An absent or empty map leaves the URL
    // untouched.
    if (m_query && !m_query->isEmpty()) {
        QUrlQuery q(url);
        for (auto it = m_query->cbegin(); it != m_query->cend(); ++it)
            q.addQueryItem(it.key(), it.value());
        url.setQuery(q);
    }
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(HttpClient::maxRedirects);
    QList<QPair<QString, QString>> headers = m_options.headers;
    bool hasLanguage = false;
    // The client's accept-language is added only when the options carry none, matched in any case.
    for (const auto &h : headers)
        hasLanguage = hasLanguage || h.first.compare(QLatin1String("accept-language"), Qt::CaseInsensitive) == 0;
    if (!hasLanguage)
        headers.append({QStringLiteral("accept-language"), m_client.acceptLanguage});
    for (const auto &h : headers)
        request.setRawHeader(h.first.toUtf8(), h.second.toUtf8());

    QByteArray payload;
    QHttpMultiPart *multipart = nullptr;
    if (const Json *json = std::get_if<Json>(&m_body)) {
        payload = QByteArray::fromStdString(json->dump());
    } else if (const QString *text = std::get_if<QString>(&m_body)) {
        payload = text->toUtf8();
    } else if (const FormFile *file = std::get_if<FormFile>(&m_body)) {
        // A file body becomes form data with one part named after field. Its multipart content
        // type comes from Qt when the request is posted.
        multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(file->field, file->fileName));
        part.setHeader(QNetworkRequest::ContentTypeHeader, file->contentType);
        part.setBody(file->bytes);
        multipart->append(part);
    }
    // JSON and text bodies get options.contentType, or JSON with UTF-8 when that is empty. A text
    // body therefore goes out as JSON unless a type is given.
    if (!std::holds_alternative<std::monostate>(m_body) && !multipart) {
        const QString type = m_options.contentType.isEmpty() ? QStringLiteral("application/json; charset=utf-8")
                                                             : m_options.contentType;
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    }

    if (m_client.consoleLogging) {
        consoleLine(QStringLiteral("*** Request ***"));
        consoleLine(QStringLiteral("uri: ") + url.toString());
        consoleLine(QStringLiteral("method: ") + m_method.toUpper());
        consoleLine(QStringLiteral("responseType: json"));
        consoleLine(QStringLiteral("connectTimeout: %1, sendTimeout: %2, receiveTimeout: %3")
                        .arg(m_client.connectTimeout)
                        .arg(m_client.sendTimeout)
                        .arg(m_client.receiveTimeout));
        consoleLine(QStringLiteral("headers:"));
        consoleHeaders(headers);
    }

    // Without a manager nothing is sent, and the outcome is a cancel.
    if (!m_client.manager) // the application is ending
        co_return HttpFailure{HttpFailure::Kind::cancel, QStringLiteral("the client is shutting down"), {}};
    QNetworkAccessManager &nam = *m_client.manager;
    QNetworkReply *reply = nullptr;
    // Only the exact lowercase names get, post and delete send anything; any other name leaves
    // reply null. A get ignores the body.
    if (m_method == QLatin1String("get"))
        reply = nam.get(request);
    else if (m_method == QLatin1String("post"))
        reply = multipart ? nam.post(request, multipart) : nam.post(request, payload);
    else if (m_method == QLatin1String("delete"))
        reply = multipart ? nam.sendCustomRequest(request, "DELETE", multipart)
                          : nam.sendCustomRequest(request, "DELETE", payload);
    // With no reply, nothing has taken the multipart, so it is deleted here.
    if (!reply) {
        delete multipart;
        co_return HttpFailure{HttpFailure::Kind::other, QStringLiteral("(no response)"), {}};
    }
    // Makes the multipart live exactly as long as the reply that uploads it.
    if (multipart)
        multipart->setParent(reply);
    // Deleted later: the reply may still be emitting when we are done with it.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });

    // Time-outs: until the first byte moves the connect time-out applies,
    // then the send or receive time-out for each pause in the transfer.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    // The receiver is reply, so the connection ends with it. timedOut lets the result read as a
    // timeout rather than the cancel that abort causes.
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(m_client.connectTimeout);
    const int sendTimeout = m_client.sendTimeout;
    const int receiveTimeout = m_client.receiveTimeout;
    // Upload progress restarts the timer with the send time-out; headers and download progress
    // restart it with the receive time-out. Each limit therefore bounds a pause, not the whole
    // exchange.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, [&timer, sendTimeout] { timer.start(sendTimeout); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer,
                     [&timer, receiveTimeout] { timer.start(receiveTimeout); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer,
                     [&timer, receiveTimeout] { timer.start(receiveTimeout); });

    // Awaits only an unfinished reply, because a finished reply does not emit finished again.
    if (!reply->isFinished())
        co_await signalAwaiter(reply, &QNetworkReply::finished);
    timer.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before the status, because an aborted reply may already carry one, and a stall must
    // still read as a timeout.
    if (timedOut)
        co_return HttpFailure{HttpFailure::Kind::timeout, QStringLiteral("The request timed out."), {}};

    // A status of 0 means no HTTP answer arrived. A cancel stays a cancel, redirect-limit and
    // insecure-redirect errors count as other, and every remaining error counts as a connection
    // failure.
    if (status == 0) {
        const auto error = reply->error();
        if (m_client.consoleLogging)
            consoleLine(QStringLiteral("*** DioError ***\nuri: ") + url.toString() + QStringLiteral("\n") + reply->errorString());
        if (error == QNetworkReply::OperationCanceledError)
            co_return HttpFailure{HttpFailure::Kind::cancel, reply->errorString(), {}};
        if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError)
            co_return HttpFailure{HttpFailure::Kind::other, reply->errorString(), {}};
        co_return HttpFailure{HttpFailure::Kind::connection, reply->errorString(), {}};
    }

    HttpAnswer answer;
    answer.status = status;
    for (const auto &pair : reply->rawHeaderPairs())
        answer.headers.append({QString::fromUtf8(pair.first).toLower(), QString::fromUtf8(pair.second)});
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QByteArray bytes = reply->readAll();

    if (m_client.consoleLogging) {
        consoleLine(QStringLiteral("*** Response ***"));
        consoleLine(QStringLiteral("uri: ") + url.toString());
        consoleLine(QStringLiteral("statusCode: %1").arg(status));
        consoleLine(QStringLiteral("headers:"));
        consoleHeaders(answer.headers);
    }

    const bool statusOk = status >= 200 && status <= 299;
    try {
        answer.body = decodeBody(bytes, contentType);
    } catch (const std::exception &e) {
        // Invalid JSON in a 2xx answer fails with the parser's message; a non-2xx keeps the raw
        // text as its body.
        if (statusOk)
            co_return HttpFailure{HttpFailure::Kind::other, QString::fromUtf8(e.what()), {}};
        // An error status whose body cannot be read is an unexpected answer,
        // whatever its content type claims: keep the text as it came.
        answer.body = Json(QString::fromUtf8(bytes).toStdString());
    }

    // Every non-2xx becomes a bad response, 3xx included. For example, 404 gives "Unexpected
    // answer from the server (HTTP 404)" with the decoded answer attached, so the caller can read
    // the service envelope.
    if (!statusOk) {
        // Also the message shown when the body is not a readable service envelope.
        const QString text = QStringLiteral("Unexpected answer from the server (HTTP %1)").arg(status);
        co_return HttpFailure{HttpFailure::Kind::badResponse, text, answer};
    }
    co_return answer;
}
