// End to end: the real client executable, started offscreen against the
// stand-in, driven from outside by scripts/inspect-client.py.
#if defined(TREVO_INSPECTOR)

#include "support/service_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

namespace {
// The test executable lives in <build>/tests.
QString buildDir() { return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("..")); }

// TREVO_CLIENT_EXE takes precedence; if it is unset or empty, src/trevo under the build folder is
// used.
QString clientExecutable()
{
    const QString fromEnvironment = qEnvironmentVariable("TREVO_CLIENT_EXE");
    return fromEnvironment.isEmpty() ? QDir(buildDir()).absoluteFilePath(QStringLiteral("src/trevo")) : fromEnvironment;
}

// The checkout this build was configured from, as CMake recorded it.
QString sourceDir()
{
    // Returns an empty string when the cache file cannot be opened or has no matching entry; the
    // script check below then reports the path it tried.
    QFile cache(QDir(buildDir()).absoluteFilePath(QStringLiteral("CMakeCache.txt")));
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    // MultilineOption lets ^ and $ match at each line of the cache; trimmed drops a trailing
    // carriage return or spaces.
    static const QRegularExpression entry(QStringLiteral("^Trevo_SOURCE_DIR:STATIC=(.*)$"), QRegularExpression::MultilineOption);
    return entry.match(QString::fromUtf8(cache.readAll())).captured(1).trimmed();
}

class ClientScriptTest : public ServiceTest {
protected:
    // Ends the script before the client. Each one gets terminate, then kill if it has not finished
    // within 5 s, so neither outlives the test. The base TearDown runs only after both are
    // handled.
    void TearDown() override
    {
        for (QProcess *process : {m_script.get(), m_client.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
        ServiceTest::TearDown();
    }

    void startClient(const QString &configHome)
    {
        // The offscreen platform needs no display. XDG_CONFIG_HOME and HOME point into the test's
        // temporary folders, and the API origin and WebSocket URL point at this test's server. Any
        // inherited inspector port is removed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        environment.insert(QStringLiteral("HOME"), tempPath(QStringLiteral("home")));
        environment.insert(QStringLiteral("TREVO_INSPECTOR_API_ORIGIN"), server.origin());
        environment.insert(QStringLiteral("TREVO_INSPECTOR_WEBSOCKET_URL"), server.webSocketUrl());
        environment.remove(QStringLiteral("TREVO_INSPECTOR_PORT"));
        // The client is ended by a signal at the end; no leak report is due then.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_client = std::make_unique<QProcess>();
        m_client->setProcessEnvironment(environment);
        // stdout and stderr are merged so readAll later gives the client's whole output in one
        // stream.
        m_client->setProcessChannelMode(QProcess::MergedChannels);
        m_client->start(clientExecutable(), {});
    }

    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<QProcess> m_script;
};
} // namespace

TEST_F(ClientScriptTest, TheScriptSignsTheRealClientInThroughItsScreens)
{
    ASSERT_TRUE(QFile::exists(clientExecutable())) << clientExecutable().toStdString();
    const QString script = QDir(sourceDir()).absoluteFilePath(QStringLiteral("scripts/inspect-client.py"));
    ASSERT_TRUE(QFile::exists(script)) << script.toStdString();

    const QString configHome = tempPath(QStringLiteral("client-config"));
    startClient(configHome);
    // Only process start is awaited here; waiting for the client to be ready is left to the
    // script's --start-timeout of 45 s.
    ASSERT_TRUE(m_client->waitForStarted(10000)) << m_client->errorString().toStdString();

    const QString shots = tempPath(QStringLiteral("client-shots"));
    m_script = std::make_unique<QProcess>();
    m_script->setProcessChannelMode(QProcess::SeparateChannels);
    // The script gets the client's configuration folder, configHome/trevo. It runs until the
    // signed-in step and saves its screenshots into shots.
    m_script->start(QStringLiteral("python3"), {script, configHome + QStringLiteral("/trevo"), QStringLiteral("--until"),
                                                QStringLiteral("signed-in"), QStringLiteral("--screenshot-dir"), shots,
                                                QStringLiteral("--start-timeout"), QStringLiteral("45")});
    // The stand-in answers from this process: keep the event loop running meanwhile.
    ASSERT_TRUE(spinUntil([&] { return m_script->state() == QProcess::NotRunning; }, 100000))
        << m_script->readAllStandardOutput().toStdString();
    const QString output = QString::fromUtf8(m_script->readAllStandardOutput());
    const QString errors = QString::fromUtf8(m_script->readAllStandardError());
    // The last 4000 characters of client output go with every failure message below, after the
    // script's own output and errors.
    const std::string context = (output + errors + QStringLiteral("\n--- client ---\n") +
                                 QString::fromUtf8(m_client->readAll()).right(4000)).toStdString();

    EXPECT_EQ(m_script->exitCode(), 0) << context;
    for (const char *step : {"done: main screen", "done: sign in screen", "done: signed in"})
        EXPECT_TRUE(output.contains(QLatin1String(step))) << step << "\n" << context;
    // The stand-in saw the e-mail sign-in of the demo account.
    bool signedIn = false;
    // Looks through every request the server recorded for a V2Login path whose body contains the
    // demo account's e-mail.
    for (const SandboxRecordedRequest &request : server.recordedRequests())
        signedIn = signedIn || (request.path.endsWith(QLatin1String("/V2Login")) && request.body.contains("demo@trevo.dev"));
    EXPECT_TRUE(signedIn) << context;

    // The screenshots of the steps, kept in the build folder for a look.
    const QStringList taken = QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // At least three shots, one for each step checked above.
    EXPECT_GE(taken.size(), 3) << context;
    QDir().mkpath(QStringLiteral("screenshots"));
    // Each shot is copied into screenshots/ in the working folder. The older copy is removed first
    // because QFile::copy does not overwrite, and each shot must load as an image.
    for (const QString &name : taken) {
        const QString kept = QStringLiteral("screenshots/inspect_client_") + name;
        QFile::remove(kept);
        QFile::copy(QDir(shots).filePath(name), kept);
        EXPECT_FALSE(QImage(QDir(shots).filePath(name)).isNull()) << name.toStdString();
    }
}

#endif // TREVO_INSPECTOR
