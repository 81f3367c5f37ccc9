// Writing the core's configuration file: the form the platform's core reads,
// written whole or not at all.

#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "platform/platform.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"

namespace {
// The file holds the user's token: owner-only, through a temporary file and a
// rename, so the core never reads half a file and a failure keeps the old one.
void writeConfigFile(const QString &text)
{
    // A sign-out while the build waited has cleared the cached answer; the
    // token must not be written back after it emptied the file.
    if (!ConnectUtils::currentPickUpPointConfig)
        throw ConfigBuildError("the connection configuration was cleared during the build");
    FileUtils::writeFile(text, PathConstant::configFilePath(), /*ownerOnly=*/true);
}

void logBuildFailure(const QString &step, const QString &reason)
{
    writeOperationLog(step + QStringLiteral(" failed, core configuration not written: ") + reason);
}

QString reasonOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

Task<bool> ConnectUtils::handleConfig(ConnectType type)
{
    // The Linux desktop runs the same core as Windows, so it reads the same form.
    if (Platform::isWindows() || Platform::isMacOS() || Platform::isLinux())
        co_return co_await handleConfigOld(type);
    co_return co_await handleConfigNew(type);
}

Task<bool> ConnectUtils::handleConfigNew(ConnectType type)
{
    std::exception_ptr failure;
    try {
        const QString text = co_await transConfig(type);
        writeConfigFile(text);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    logBuildFailure(QStringLiteral("handleConfigNew"), reasonOf(failure));
    co_return false;
}

Task<bool> ConnectUtils::handleConfigOld(ConnectType type)
{
    std::exception_ptr failure;
    try {
        if (!currentPickUpPointConfig)
            throw ConfigBuildError("no connection configuration received");
        // System-proxy mode ("isUseProxy") needs no adapter; otherwise the
        // core brings up its own.
        auto &tun = currentPickUpPointConfig->tun;
        if (!tun)
            tun.emplace();
        tun->enable = !LocalStorage::getBool(StorageKey::isUseProxy);
        const bool encryptPassword = Platform::isWindows() || Platform::isMacOS() || Platform::isLinux();
        const QString text = co_await transConfigOld(type, encryptPassword);
        writeConfigFile(text);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    logBuildFailure(QStringLiteral("handleConfigOld"), reasonOf(failure));
    co_return false;
}

bool ConnectUtils::clearConfig()
{
    try {
        FileUtils::writeFile(QString(), PathConstant::configFilePath(), /*ownerOnly=*/true);
        return true;
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("clearConfig failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}
