/*
 * Gives every fuzz target a shared harness that keeps all work inside the process and a temporary
 * directory. init builds an offscreen Qt application, points HOME and the config paths into a
 * fresh temporary directory, and gives the API and download clients a CannedNetwork manager.
 * answerEveryRequestWith stores one canned answer in a global that each CannedReply copies as it
 * is created, and restarts the request count. resetSession empties the session state and the
 * config directory before each input, and spinUntil pumps the event loop until a condition holds
 * or time runs out. init must run first, and it calls resetSession itself.
 */
#include "fuzz_support.h"

#include "app_config.h"
#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "generated/json/base/json_convert_content.h"
#include "global/global_state.h"
#include "module/entity_registry.h"
#include "network/dio_manager.h"
#include "platform/platform.h"
#include "session/user_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
#include <cstring>
#include <cstdlib>

namespace {
// Read only when a CannedReply is constructed, so a later answerEveryRequestWith leaves replies
// already made unchanged.
FuzzSupport::CannedAnswer g_answer;
// Zeroed by answerEveryRequestWith and raised once per createRequest.
int g_requests = 0;

// A finished reply made of the canned answer, delivered from the event loop
// as a real one is.
class CannedReply : public QNetworkReply {
public:
    // A status of 0 stands for a refused connection: the error is set and the body dropped, so no
    // status or headers are sent.
    CannedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent), m_body(g_answer.body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        // The device must be open before reads reach readData.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (g_answer.status == 0) {
            setError(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
            m_body.clear();
        } else {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, g_answer.status);
            if (!g_answer.contentType.isEmpty())
                setRawHeader("Content-Type", g_answer.contentType);
            for (const auto &header : g_answer.headers)
                setRawHeader(header.first, header.second);
        }
        // Sent from a zero timer because the caller connects to the reply only after createRequest
        // returns, so signals sent here would reach no one.
        QTimer::singleShot(0, this, [this] {
            if (error() != QNetworkReply::NoError)
                Q_EMIT errorOccurred(error());
            else
                Q_EMIT metaDataChanged();
            // Marked finished before readyRead, so once the body is drained readData reports end
            // of data (-1) rather than "nothing yet" (0).
            setFinished(true);
            if (!m_body.isEmpty())
                Q_EMIT readyRead();
            Q_EMIT finished();
        });
    }
    void abort() override {}
    // The unread rest of the body plus anything QIODevice itself still buffers.
    qint64 bytesAvailable() const override { return m_body.size() - m_offset + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With a 10-byte body, offset 6 and maxSize 8, n is 4 and the offset becomes 10; the next
        // call gets n = 0 and returns -1.
        const qint64 n = std::min<qint64>(maxSize, m_body.size() - m_offset);
        if (n <= 0)
            return isFinished() ? -1 : 0;
        std::memcpy(data, m_body.constData() + m_offset, size_t(n));
        m_offset += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_offset = 0;
};

class CannedNetwork : public QNetworkAccessManager {
protected:
    // The outgoing data device is ignored: every operation and URL gets the same canned answer,
    // and the manager owns the reply.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *) override
    {
        ++g_requests;
        return new CannedReply(operation, request, this);
    }
};

QTemporaryDir *g_dir = nullptr;
} // namespace

std::FILE *FuzzSupport::report()
{
    // Standard error's descriptor is duplicated once, on the first call, so reports still print if
    // the original is closed; if dup or fdopen fails, stderr itself is used.
    static std::FILE *stream = [] {
        std::FILE *copy = fdopen(dup(STDERR_FILENO), "w");
        return copy ? copy : stderr;
    }();
    return stream;
}

void FuzzSupport::init(bool gui)
{
    report(); // taken before libFuzzer may close the target's standard error
    // Static because the application object keeps using argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "trevo-fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (gui)
        new QGuiApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
    // Qt's own warnings about odd input would drown libFuzzer's report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/trevo-fuzz-XXXXXX"));
    if (!g_dir->isValid()) {
        std::fprintf(report(), "no temporary directory\n");
        std::abort();
    }
    QDir().mkpath(g_dir->filePath(QStringLiteral("home")));
    // Anything the code finds through HOME or XDG_CONFIG_HOME lands in the temporary directory,
    // never in the real home.
    qputenv("HOME", g_dir->filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", g_dir->filePath(QStringLiteral("xdg")).toUtf8());
    Platform::setCurrent(PlatformKind::Linux);
    PathConstant::initWith(g_dir->filePath(QStringLiteral("xdg/trevo")));

    Environment environment = Environment::fromBuildSettings();
    // The service origins and the push URL all name port 9 on the loopback address.
    environment.apiOrigin = serviceOrigin();
    environment.geoipOrigin = serviceOrigin();
    environment.webSocketUrl = QStringLiteral("ws://127.0.0.1:9/websocket/ws");
    AppConfig::instance().setEnvironmentForTesting(environment);
    JsonConvert::instance().registerEntities(entityRegistry());
    DioManager::instance().apiClient().manager = std::make_unique<CannedNetwork>();
    DioManager::instance().downloadClient().manager = std::make_unique<CannedNetwork>();
    resetSession();
}

QString FuzzSupport::configDir() { return PathConstant::configDirPath(); }

void FuzzSupport::resetSession()
{
    GlobalState::instance().resetForTesting();
    UserUtils::userModule().resetForTesting(std::nullopt);
    UserUtils::rememberedAccount.clear();
    UserUtils::rememberedPassword.clear();
    ConnectUtils::clearCachedResponses();
    // The store is reset before its directory is deleted, and init then loads it again from the
    // empty directory.
    LocalStorage::resetForTesting();
    // The store and the user record start from nothing for every input.
    QDir(configDir()).removeRecursively();
    QDir().mkpath(configDir());
    LoggerManager::instance().resetForTesting();
    // runToEnd waits until the store's start-up load has finished.
    runToEnd(LocalStorage::init());
}

bool FuzzSupport::spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Returns false once the timeout passes; each round waits at most 5 ms for new events.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        // Called outside any running loop, processEvents leaves objects given
        // to deleteLater alone; a long run would pile up every input's sockets
        // and replies and slow down as it goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void FuzzSupport::answerEveryRequestWith(const CannedAnswer &answer)
{
    g_answer = answer;
    g_requests = 0;
}

int FuzzSupport::requestCount() { return g_requests; }

QString FuzzSupport::serviceOrigin() { return QStringLiteral("http://127.0.0.1:9"); }
