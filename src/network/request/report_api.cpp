/*
 * Uploads diagnostic logs and posts feedback reports. reportLogs asks LogUtils for a zip package
 * and reads it and its MD5 on a worker thread. It then posts the package as a multipart form, with
 * the log name, device id and digest in headers. The package file is removed after a read failure
 * or after the upload. Failures before the upload come back as a locally built NetResponse from
 * "packageError".
 */
#include "network/request/report_api.h"

#include "common/thread_utils.h"
#include "module/feedback_request_entity.h"
#include "tools/device_utils.h"
#include "tools/log_utils.h"
#include "tools/logger/logger_manager.h"

#include <QCryptographicHash>
#include <QFile>

namespace {
// Result of reading the package: the bytes and their hex MD5, or, when problem is non-empty, the
// reason the file could not be opened.
struct Package {
    QByteArray bytes;
    QString md5;
    QString problem;
};

Package readPackage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, file.errorString()};
    Package package;
    package.bytes = file.readAll();
    package.md5 = QString::fromLatin1(QCryptographicHash::hash(package.bytes, QCryptographicHash::Md5).toHex());
    return package;
}

// A failure that never reached the service; its toast is the generic "error".
NetResponse localFailure() { return NetResponse{QStringLiteral("packageError"), std::nullopt, std::nullopt}; }
} // namespace

Task<NetResponse> ReportApi::reportLogs(QString logName)
{
    const std::optional<QString> path = co_await LogUtils::instance().getLogsZip(logName);
    // No package was built, so there is no file to remove.
    if (!path)
        co_return localFailure();
    const QString packagePath = *path;
    // The path is captured by value, so the worker holds its own copy while the coroutine waits.
    auto read = [packagePath] { return readPackage(packagePath); };
    const Package package = co_await ThreadUtils::run(std::move(read));
    if (!package.problem.isEmpty()) {
        QFile::remove(packagePath);
        writeOperationLog(QStringLiteral("reportLogs cannot read the package: ") + package.problem, LogLevel::error);
        co_return localFailure();
    }
    const QString deviceId = co_await DeviceUtils::getDeviceId();

    RequestOptions options = tokenOptions();
    // setHeader replaces a header whose name matches regardless of case, so these never duplicate
    // one already in the token options.
    options.setHeader(QStringLiteral("norvale-log-name"), logName);
    options.setHeader(QStringLiteral("norvale-devicecode"), deviceId);
    options.setHeader(QStringLiteral("norvale-log-md5"), package.md5);
    FormFile file;
    file.field = QStringLiteral("file");
    file.fileName = logName;
    file.bytes = package.bytes;
    file.contentType = QStringLiteral("application/zip");
    const NetResponse response = co_await NetClient::post(url(QStringLiteral("/diagLog/upload")), file, options);
    // The package holds only copies of the archives: it goes whatever the answer.
    QFile::remove(packagePath);
    co_return response;
}

Task<NetResponse> ReportApi::feedback(QString reportEmail, QString problem, QString logTag)
{
    FeedbackRequestEntity body;
    body.problem = problem;
    body.reportEmail = reportEmail;
    body.logTag = logTag;
    co_return co_await NetClient::post(url(QStringLiteral("/problem/add")), body.toJson(), tokenOptions());
}
