// The child of the crash-safety test: the client's own writes in a loop,
// through the client's own functions, until it is killed.
//
//   crash_writer <configuration dir> <first sequence number>
//
// Prints "writing" once the first round is under way. Each round writes one
// self-checking content (crash_payload.h) to the key-value store, the user
// record, the core configuration (as the token) and the GeoIP database
// (through its promotion), writes the device identifier anew and adds
// operation-log entries (numbered on their own); every few rounds it rotates
// the logs while entries keep coming.

#include "../crash_payload.h"

#include "app_config.h"
#include "app_wiring.h"
#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "connection/geoip_files.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "session/user_utils.h"
#include "tools/device_utils.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/log_utils.h"
#include "tools/logger/logger_manager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <cstdio>

namespace {
// The operation-log entries carry a sequence of their own, counted from the
// first number given, so that a lost entry shows as a gap.
qint64 g_logSeq = 0;

void logProbe() { writeOperationLog(CrashPayload::logMark + CrashPayload::text(g_logSeq++)); }

template <typename T>
T finish(Task<T> task)
{
    while (!task.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return task.result();
}

// As the client does: entries keep coming while the logs are packed on a worker.
template <typename T>
T finishWhileLogging(Task<T> task)
{
    while (!task.isReady()) {
        logProbe();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    return task.result();
}

void cacheServiceAnswers()
{
    PickUpPointConfigResponseData config;
    config.mode = QStringLiteral("rule");
    config.mixedPort = 7890;
    config.socksPort = 7891;
    config.logLevel = QStringLiteral("info");
    PickUpPointConfigResponseDataProxies proxy;
    proxy.name = QStringLiteral("probe");
    proxy.server = QStringLiteral("probe.example");
    proxy.port = QStringLiteral("443");
    proxy.isDefault = true;
    config.proxies = QList<PickUpPointConfigResponseDataProxies>{proxy, proxy};
    ConnectUtils::currentPickUpPointConfig = config;
    GroupRuleResponseData rules;
    rules.defaultRule = QList<QString>{};
    for (int i = 0; i < 200; ++i)
        rules.defaultRule->append(QStringLiteral("DOMAIN-SUFFIX,site%1.example,smart").arg(i));
    rules.defaultRule->append(QStringLiteral("MATCH,smart"));
    ConnectUtils::currentGroupRule = rules;
}

void writeRound(qint64 seq)
{
    const QString payload = CrashPayload::text(seq);
    LocalStorage::setString(QStringLiteral("crash_probe"), payload);

    UserInfoResponseData user;
    user.token = payload;
    user.uuid = QStringLiteral("crash-user");
    user.routerName = QStringLiteral("probe-router");
    UserUtils::userModule() = user;
    UserUtils::updateUserInfoFile();

    QFile::remove(PathConstant::norvaleIDFilePath());
    (void)finish(DeviceUtils::getDeviceId());

    if (!finish(ConnectUtils::handleConfig(ConnectType::smart())))
        std::fprintf(stderr, "the core configuration was not written\n");

    for (int i = 0; i < 3; ++i)
        logProbe();

    // A verified download leaves the candidate beside the database; the
    // promotion at the next start moves it over.
    const QByteArray database = CrashPayload::database(seq);
    FileUtils::writeBytes(database, PathConstant::dbDownloadFilePath());
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(database, QCryptographicHash::Sha256).toHex());
    (void)checkGeoipFiles(PathConstant::dbFilePath(), PathConstant::dbDownloadFilePath(), digest);

    if (seq % 5 == 0)
        (void)finishWhileLogging(LogUtils::instance().addZip());
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_writer <configuration dir> <first sequence number>\n");
        return 2;
    }
    Platform::setCurrent(PlatformKind::Linux);
    PathConstant::initWith(QString::fromLocal8Bit(argv[1]));
    AppConfig::instance().setEnvironmentForTesting(Environment::fromBuildSettings());
    PlatformNativeUtils::init();
    wireServices();
    finish(LocalStorage::init());
    cacheServiceAnswers();
    g_logSeq = QByteArray(argv[2]).toLongLong();

    for (qint64 seq = QByteArray(argv[2]).toLongLong();; ++seq) {
        writeRound(seq);
        if (seq == QByteArray(argv[2]).toLongLong()) {
            std::printf("writing\n");
            std::fflush(stdout);
        }
    }
}
