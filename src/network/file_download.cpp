/*
 * Streams a URL into a file, and the target changes only when every check passes, because the
 * bytes go through a QSaveFile. downloadFile first checks the address and the client, then opens
 * the save file and sends one GET. Small lambdas share the local state: fail keeps the first
 * failure and queues an abort, take appends readable bytes, and a single-shot timer aborts a
 * stalled transfer. After the reply finishes, the checks run in a fixed order and the first
 * problem decides the result. Any failure cancels the save file.
 */
#include "network/file_download.h"

#include "app_config.h"
#include "common/async.h"
#include "network/dio_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace {
using Failure = FileDownloadResult::Failure;

// Counts only 2xx statuses as success. A status of 0, read before any headers arrive, is never a
// success.
bool isSuccess(int status) { return status >= 200 && status <= 299; }

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

namespace FileDownload {

bool isAllowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http") || !AppConfig::instance().hasEnvironment())
        return false;
    const QUrl origin(AppConfig::instance().environment().apiOrigin);
    return origin.scheme() == QLatin1String("http") && isLoopbackHost(origin.host()) && isLoopbackHost(url.host());
}

Task<FileDownloadResult> downloadFile(QString url, QString target, Progress onProgress)
{
    const QUrl address(url);
    // A refused address returns before the folder, the file or the network is touched.
    if (!isAllowedAddress(address))
        co_return FileDownloadResult{Failure::refused, QStringLiteral("address not allowed: ") + url, 0};
    HttpClient &client = DioManager::instance().downloadClient();
    if (!client.manager) // the application is ending
        co_return FileDownloadResult{Failure::transfer, QStringLiteral("the download client is shut down"), 0};

    // Creates the target's folder first, because QSaveFile puts its temporary file beside the
    // target and does not create directories.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile file(target);
    file.setDirectWriteFallback(false); // always through a temporary file and a rename
    if (!file.open(QIODevice::WriteOnly))
        co_return FileDownloadResult{Failure::file, QStringLiteral("cannot write %1: %2").arg(target, file.errorString()), 0};

    QNetworkRequest request{address};
    // With this policy Qt follows a redirect only after redirectAllowed is emitted, which the
    // redirected handler does for allowed addresses. Going past maxRedirects ends in a reply
    // error, which is reported as a transfer failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(HttpClient::maxRedirects);
    request.setRawHeader("accept-language", client.acceptLanguage.toUtf8());
    QNetworkReply *reply = client.manager->get(request);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });

    Failure failure = Failure::none;
    QString problem;
    qint64 received = 0;
    qint64 total = -1;
    // The connections end with `context`, before the locals they use.
    QTimer timer;
    QObject context;
    // Only the first failure is kept, so a later timeout or error cannot replace the reason. The
    // abort is queued on context, so it is dropped if context is already destroyed.
    const auto fail = [&](Failure kind, const QString &text) {
        if (failure != Failure::none)
            return;
        failure = kind;
        problem = text;
        // Not from inside the reply's own signals: Qt then reports the error twice.
        QMetaObject::invokeMethod(&context, [reply] { reply->abort(); }, Qt::QueuedConnection);
    };
    const auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    const auto take = [&] {
        // Reads only from a 2xx answer, so redirect and error bodies never reach the file. Nothing
        // is written after a failure.
        if (failure != Failure::none || !isSuccess(status()))
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        if (file.write(chunk) != chunk.size())
            return fail(Failure::file, QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
        if (onProgress)
            onProgress(received, total);
    };

    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [&] { fail(Failure::timeout, QStringLiteral("the download timed out")); });
    timer.start(client.connectTimeout);
    const int receiveTimeout = client.receiveTimeout;
    QObject::connect(reply, &QNetworkReply::redirected, &context, [&, reply](const QUrl &next) {
        if (isAllowedAddress(next))
            emit reply->redirectAllowed();
        else
            fail(Failure::refused, QStringLiteral("redirect refused: ") + next.toString());
    });
    // Runs for each set of headers, redirects included, and switches the stall timer to the
    // receive time-out. A 3xx is left to the redirect handler and a status of 0 passes. Any other
    // non-2xx, or an HTML content type, is refused. Otherwise total takes Content-Length, or -1
    // when it is absent.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&] {
        timer.start(receiveTimeout);
        const int code = status();
        if (code >= 300 && code <= 399)
            return; // a redirect, checked above
        if (code != 0 && !isSuccess(code))
            return fail(Failure::refused, QStringLiteral("HTTP %1").arg(code));
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (type.contains(QLatin1String("text/html"), Qt::CaseInsensitive))
            return fail(Failure::refused, QStringLiteral("the answer is an HTML page"));
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        total = length.isValid() ? length.toLongLong() : -1;
    });
    // Each chunk restarts the timer, so the limit bounds a pause, not the whole download.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &context, [&] { timer.start(receiveTimeout); });
    QObject::connect(reply, &QNetworkReply::readyRead, &context, take);

    // Awaits only an unfinished reply, because finished is not emitted again once the reply has
    // ended.
    if (!reply->isFinished())
        co_await signalAwaiter(reply, &QNetworkReply::finished);
    timer.stop();
    // Drains bytes that arrived after the last readyRead, before received is compared with total.
    take();

    // A failure already recorded by fail keeps its kind, even though its abort leaves an error on
    // the reply.
    if (failure == Failure::none && reply->error() != QNetworkReply::NoError) {
        const bool timedOut = reply->error() == QNetworkReply::TimeoutError;
        failure = timedOut ? Failure::timeout : Failure::transfer;
        problem = reply->errorString();
    }
    if (failure == Failure::none && !isSuccess(status())) {
        failure = Failure::refused;
        problem = QStringLiteral("HTTP %1").arg(status());
    }
    if (failure == Failure::none && received == 0) {
        failure = Failure::transfer;
        problem = QStringLiteral("the answer is empty");
    }
    // For example, a Content-Length of 1000 with 600 bytes received gives "broke off after 600 of
    // 1000 bytes". With total at -1 the check is skipped.
    if (failure == Failure::none && total >= 0 && total != received) {
        failure = Failure::transfer;
        problem = QStringLiteral("the download broke off after %1 of %2 bytes").arg(received).arg(total);
    }
    if (failure == Failure::none && !file.commit()) {
        failure = Failure::file;
        problem = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
    }
    if (failure != Failure::none) {
        // Removes the temporary file so the target keeps its old content. The size is 0 for every
        // failure.
        file.cancelWriting();
        co_return FileDownloadResult{failure, problem, 0};
    }
    co_return FileDownloadResult{Failure::none, {}, received};
}

} // namespace FileDownload
