/*
 * Downloads the GeoIP database as a stream: each chunk is counted, hashed and written to a
 * QSaveFile, while a single-shot timer aborts the transfer when the connection or the data stalls.
 * Every failure goes through fail, which keeps the first reason and aborts the reply later from
 * the event loop. After finished, the result is checked in a fixed order (network error, status,
 * emptiness, announced length, digest, commit), and the first failing check becomes the returned
 * problem.
 */
#include "connection/geoip_download.h"

#include "common/async.h"
#include "network/dio_manager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace {
bool isSuccess(int status) { return status >= 200 && status <= 299; }
} // namespace

Task<GeoipDownloadResult> downloadDatabase(QString url, QString target, QString expectedDigest, qint64 maxBytes)
{
    HttpClient &client = DioManager::instance().downloadClient();
    if (!client.manager) // the application is ending
        co_return GeoipDownloadResult{QStringLiteral("the download client is shut down")};

    // Creates the target's folder, since QSaveFile places its temporary file beside the target.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile file(target);
    file.setDirectWriteFallback(false); // always through a temporary file and a rename
    if (!file.open(QIODevice::WriteOnly))
        co_return GeoipDownloadResult{QStringLiteral("cannot write %1: %2").arg(target, file.errorString())};

    QNetworkRequest request{QUrl(url)};
    request.setMaximumRedirectsAllowed(HttpClient::maxRedirects);
    request.setRawHeader("accept-language", client.acceptLanguage.toUtf8());
    QNetworkReply *reply = client.manager->get(request);
    // Releases the reply with deleteLater at every co_return from here on.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });

    QString problem;
    qint64 received = 0;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The connections end with `context`, before the locals they use.
    QTimer timer;
    QObject context;
    // Only the first reason is kept; later calls still queue an abort.
    const auto fail = [&](const QString &text) {
        if (problem.isEmpty())
            problem = text;
        // Not from inside the reply's own signals: Qt then reports the error twice.
        QMetaObject::invokeMethod(&context, [reply] { reply->abort(); }, Qt::QueuedConnection);
    };
    const auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // Bodies of non-2xx answers, such as error pages or redirect bodies, are neither counted nor
    // written. The size check comes before hashing and writing, so no bytes beyond maxBytes reach
    // the file: with 64 MiB allowed, a chunk that brings the total to 64 MiB plus one fails
    // instead.
    const auto take = [&] {
        if (!problem.isEmpty() || !isSuccess(status()))
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > maxBytes)
            return fail(QStringLiteral("the database is larger than %1 bytes").arg(maxBytes));
        hash.addData(chunk);
        if (file.write(chunk) != chunk.size())
            fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    };

    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [&] { fail(QStringLiteral("the download timed out")); });
    // Starts with connectTimeout; each metadata or progress event restarts it with receiveTimeout,
    // so it measures silence, not the total download time.
    timer.start(client.connectTimeout);
    const int receiveTimeout = client.receiveTimeout;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&] {
        timer.start(receiveTimeout);
        // A code of 0 means no status has arrived yet, so it is not treated as a failure.
        const int code = status();
        if (code >= 300 && code <= 399)
            return; // a redirect the client follows
        if (code != 0 && !isSuccess(code))
            return fail(QStringLiteral("HTTP %1").arg(code));
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Rejects early from Content-Length, before any body arrives.
        if (length.isValid() && length.toLongLong() > maxBytes)
            fail(QStringLiteral("the database is larger than %1 bytes").arg(maxBytes));
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &context, [&] { timer.start(receiveTimeout); });
    QObject::connect(reply, &QNetworkReply::readyRead, &context, take);

    // The reply may already be finished, in which case finished would not be emitted again.
    if (!reply->isFinished())
        co_await signalAwaiter(reply, &QNetworkReply::finished);
    timer.stop();
    // Drains bytes that came after the last readyRead.
    take();

    // After an abort by fail, problem is already set, so the reply's own error text does not
    // replace the real reason.
    if (problem.isEmpty() && reply->error() != QNetworkReply::NoError)
        problem = reply->errorString();
    if (problem.isEmpty() && !isSuccess(status()))
        problem = QStringLiteral("HTTP %1").arg(status());
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (problem.isEmpty() && received == 0)
        problem = QStringLiteral("the answer is empty");
    // For example, a Content-Length of 5000000 with 4000000 bytes received gives "after 4000000 of
    // 5000000 bytes".
    if (problem.isEmpty() && length.isValid() && length.toLongLong() != received)
        problem = QStringLiteral("the download broke off after %1 of %2 bytes").arg(received).arg(length.toLongLong());
    // toHex produces lower-case digits, which matches the lower-cased digest from
    // GeoipDigest::accept.
    const QString digest = QString::fromLatin1(hash.result().toHex());
    if (problem.isEmpty() && digest != expectedDigest)
        problem = QStringLiteral("the downloaded bytes have the digest %1, not the published %2").arg(digest, expectedDigest);
    if (problem.isEmpty() && !file.commit())
        problem = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
    // cancelWriting drops the temporary file, so the target keeps its previous content.
    if (!problem.isEmpty())
        file.cancelWriting();
    co_return GeoipDownloadResult{problem};
}
