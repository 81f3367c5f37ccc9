#pragma once
#include "common/task.h"

#include <QString>

// File system locations of the client. The configuration directory is
// resolved once by init(); every file path is built from it on each call.
class PathConstant {
public:
    static Task<void> init();
    // Tests and tools: take this directory as the configuration directory.
    static void initWith(const QString &configDir);
    static void reset(); // back to "not resolved" (tests)

    static bool configDirReady();
    static QString sep();

    static QString assetsDirPath();
    static void setAssetsDirForTesting(const QString &dir); // "" = beside the executable
    static QString configDirPath();

    static QString configFilePath();
    static QString userInfoFilePath();
    static QString windowsSpFilePath();
    static QString norvaleIDFilePath();
    static QString operationLogPath();
    static QString vpnLogFilePath();
    static QString vpnLogDirPath();
    static QString iosTunnelMemoryLogPath();

    static QString dbFilePath();
    static QString dbDownloadFilePath();

    static QString rgeoipFilePath();
    static QString windowsExeFilePath();

private:
    static QString inConfigDir(const QString &name);
    static QString dataDir(); // assets directory on Windows, configuration directory elsewhere
};
