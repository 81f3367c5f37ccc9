/*
 * Supplies what the Linux core process is started with: the path of its executable (a test
 * override, else the file beside the client), its arguments, an environment for it alone, and
 * where its pid file lives. Each function builds its answer on every call, so a path set for
 * testing takes effect on the next start.
 */
#include "connection/linux/linux_core_process.h"

#include "config/path_constant.h"
#include "tools/encrypt_utils.h"

#include <QCoreApplication>

namespace {
// A function-local static, so the override exists on first use and is shared by corePath and
// setCorePathForTesting.
QString &corePathOverride()
{
    static QString path;
    return path;
}
} // namespace

namespace LinuxCoreProcess {

QString corePath()
{
    // An empty override means no override; setting "" puts corePath back to the file beside the
    // client.
    if (!corePathOverride().isEmpty())
        return corePathOverride();
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(coreFileName);
}

void setCorePathForTesting(const QString &path) { corePathOverride() = path; }

QStringList arguments(const QString &configDir) { return {QStringLiteral("-d"), configDir}; }

QProcessEnvironment environment()
{
    // A copy of the process environment. insert replaces any value already there under the same
    // name, so the core always sees these two.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NORVALE_ENCRYPT_PWD"), QStringLiteral("TRUE"));
    environment.insert(QStringLiteral("NORVALE_ENCRYPT_PWD_KEY"), EncryptUtils::keyText());
    return environment;
}

QString pidFilePath() { return PathConstant::configDirPath() + QStringLiteral("/core.pid"); }

} // namespace LinuxCoreProcess
