// The stand-in core (sandbox/core) as the client meets it: it reads the
// configuration with the client's own cipher, records how it was started,
// serves the mixed port as an HTTP proxy and stops on SIGINT.

#include "support/test_support.h"
#include "tools/encrypt_utils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <memory>
#include <vector>

namespace {

QString standinExe()
{
    const QString fromCTest = qEnvironmentVariable("TREVO_STANDIN_CORE");
    if (!fromCTest.isEmpty())
        return fromCTest;
    // Run by hand: the executable's place in the build tree.
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QStringLiteral("/../sandbox/core/trevo-core-standin"));
    // An empty path fails SetUp, so no test runs without the executable.
    return beside.isExecutable() ? beside.canonicalFilePath() : QString();
}

int freePort()
{
    QTcpServer probe;
    // 0 when listening fails; otherwise a port that is free once probe closes.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Used both for the passwords the tests encipher and for the key the core gets through
// NORVALE_ENCRYPT_PWD_KEY; tests pass other keys to make deciphering fail.
const QString passwordKey = QStringLiteral("k3y-0f-sixteen!!");

class StandinCoreTest : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        ASSERT_FALSE(standinExe().isEmpty()) << "trevo-core-standin not found (TREVO_STANDIN_CORE)";
        ASSERT_TRUE(QDir().mkpath(coreFolder()));
    }

    void TearDown() override
    {
        // Kills every core still running, waiting up to 5 s each, including the one started per
        // config case.
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        TrevoTest::TearDown();
    }

    QString profile() const { return tempPath(QStringLiteral("profile")); }
    // The core looks for its files in .config/trevo under USERPROFILE, which start() sets to
    // profile().
    QString coreFolder() const { return profile() + QStringLiteral("/.config/trevo"); }

    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(coreFolder() + QLatin1Char('/') + name);
        // Truncate keeps no bytes of an earlier config.yaml or control file; a failed open ends
        // only this helper, with the test marked failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A configuration with one proxy whose password the client enciphered.
    void writeConfig(const QJsonValue &port, const QString &key = passwordKey)
    {
        // port is a QJsonValue so mixed-port can be given as a number or as decimal text; the
        // password has a non-ASCII character, so multi-byte UTF-8 goes through the cipher.
        const QJsonObject proxy{{QStringLiteral("name"), QStringLiteral("tokyo-1")},
                                {QStringLiteral("password"), EncryptUtils::aesEncryptWithKey(key, QStringLiteral("pa55-wörd"))}};
        writeFile(QStringLiteral("config.yaml"),
                  QJsonDocument(QJsonObject{{QStringLiteral("mixed-port"), port},
                                            {QStringLiteral("proxies"), QJsonArray{proxy}}})
                      .toJson());
    }

    // core-control.json carries the switches used below: ignoreCtrlC, dieAfterMs and an adapter
    // entry.
    void writeControl(const QJsonObject &control) { writeFile(QStringLiteral("core-control.json"), QJsonDocument(control).toJson()); }

    QProcess &start(const QStringList &arguments = {}, bool encrypted = true, const QString &key = passwordKey)
    {
        // The process lives on the heap and in m_processes, so the returned reference stays valid
        // as the vector grows, and TearDown can reach every process.
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("USERPROFILE"), profile());
        // encrypted = false sets NORVALE_ENCRYPT_PWD to FALSE, which the config cases expect to
        // give passwords "none".
        environment.insert(QStringLiteral("NORVALE_ENCRYPT_PWD"), encrypted ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        environment.insert(QStringLiteral("NORVALE_ENCRYPT_PWD_KEY"), key);
        // Points the core at the temp adapter table that AdapterLineLivesWithTheCore reads.
        environment.insert(QStringLiteral("TREVO_STANDIN_ADAPTER_TABLE"), tempPath(QStringLiteral("adapters.tsv")));
        process->setProcessEnvironment(environment);
        // Only stderr is forwarded to the test's own stderr; stdout stays with the QProcess.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(standinExe(), arguments);
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    // The core's record once it is there (an empty object after the time-out).
    QJsonObject waitForRecord(int timeoutMs = 10000)
    {
        QJsonObject record;
        // A file that is missing, not yet JSON or an empty object keeps the wait going, so a
        // half-written record is not returned.
        spinUntil(
            [&] {
                QFile file(coreFolder() + QStringLiteral("/core-record.json"));
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                record = QJsonDocument::fromJson(file.readAll()).object();
                return !record.isEmpty();
            },
            timeoutMs);
        return record;
    }

    // Starts a core that listens, and its record.
    QJsonObject startListening(QProcess *&process)
    {
        // -d names the core folder; the config cases start with no arguments and rely on
        // USERPROFILE alone.
        process = &start({QStringLiteral("-d"), coreFolder()});
        const QJsonObject record = waitForRecord();
        // EXPECT rather than ASSERT, so the record is still returned for the caller's checks.
        EXPECT_EQ(record.value(QStringLiteral("listening")), QJsonValue(true));
        return record;
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Sends the signal straight to the child's pid; QProcess itself sends only SIGTERM and SIGKILL.
void interrupt(QProcess &process, int signal) { ::kill(static_cast<pid_t>(process.processId()), signal); }

} // namespace

// The stand-in deciphers what the client's cipher (OpenSSL) enciphered:
// texts of every length around the block size, and the per-user keys.
TEST_F(StandinCoreTest, DeciphersWhatTheClientsCipherProduces)
{
    // The client's fixed key and a per-user key derived from an id are both checked.
    const QString keys[] = {EncryptUtils::keyText(), EncryptUtils::perUserKey(QStringLiteral("uuid-7"))};
    // Lengths 0, 1, 15, 16 and 17 sit around the 16-byte AES block, and the last text spans
    // several blocks with multi-byte characters.
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("0123456789abcde"),
                             QStringLiteral("0123456789abcdef"), QStringLiteral("0123456789abcdefg"),
                             QStringLiteral("Größe 你好 🚀 and some more text to span several blocks")};
    for (const QString &key : keys) {
        for (const QString &text : texts) {
            QProcess run;
            // --decipher takes the key and the Base64 ciphertext and is expected to print exactly
            // the plain text and exit 0.
            run.start(standinExe(), {QStringLiteral("--decipher"), key, EncryptUtils::aesEncryptWithKey(key, text)});
            ASSERT_TRUE(run.waitForFinished(10000));
            EXPECT_EQ(run.exitCode(), 0) << key.toStdString() << " / " << text.toStdString();
            EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()), text);
        }
    }
    // A wrong key breaks the padding of this text; a short key and broken Base64 never decipher.
    const QString sealed = EncryptUtils::aesEncryptWithKey(passwordKey, QStringLiteral("pa55-wörd"));
    // A wrong key of the right form, a key that is too short, and the ciphertext with its last
    // Base64 character cut: each must exit 1 and print nothing.
    for (const QStringList &arguments : {QStringList{QStringLiteral("0123456789abcdef"), sealed},
                                         QStringList{QStringLiteral("short"), sealed},
                                         QStringList{passwordKey, sealed.left(sealed.size() - 1)}}) {
        QProcess run;
        run.start(standinExe(), QStringList{QStringLiteral("--decipher")} + arguments);
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), 1) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.readAllStandardOutput().isEmpty());
    }
}

TEST_F(StandinCoreTest, RecordsItsStartAndProxiesThroughTheMixedPort)
{
    const int port = freePort();
    writeConfig(QString::number(port)); // the port may come as decimal text
    QProcess *core = nullptr;
    const QJsonObject record = startListening(core);
    EXPECT_EQ(record.value(QStringLiteral("pid")).toInteger(), core->processId());
    // The recorded arguments include the program path first, as argv does.
    EXPECT_EQ(record.value(QStringLiteral("arguments")).toArray(),
              (QJsonArray{standinExe(), QStringLiteral("-d"), coreFolder()}));
    EXPECT_EQ(record.value(QStringLiteral("commandLine")).toString(), standinExe() + QStringLiteral(" -d ") + coreFolder());
    // QJsonObject equality demands exactly these three keys, so the recorded environment leaves
    // out TREVO_STANDIN_ADAPTER_TABLE and all inherited variables.
    EXPECT_EQ(record.value(QStringLiteral("environment")).toObject(),
              (QJsonObject{{QStringLiteral("USERPROFILE"), profile()},
                           {QStringLiteral("NORVALE_ENCRYPT_PWD"), QStringLiteral("TRUE")},
                           {QStringLiteral("NORVALE_ENCRYPT_PWD_KEY"), passwordKey}}));
    EXPECT_EQ(record.value(QStringLiteral("config")), QStringLiteral("read"));
    EXPECT_EQ(record.value(QStringLiteral("passwords")), QStringLiteral("deciphered"));
    // mixedPort is recorded as a number although the config gave it as text.
    EXPECT_EQ(record.value(QStringLiteral("mixedPort")), port);

    QTcpServer target;
    ASSERT_TRUE(target.listen(QHostAddress::LocalHost, 0));
    const QByteArray targetAddress = "127.0.0.1:" + QByteArray::number(target.serverPort());

    // A CONNECT tunnel, both ways.
    QTcpSocket tunnel;
    tunnel.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(spinUntil([&] { return tunnel.state() == QAbstractSocket::ConnectedState; }));
    tunnel.write("CONNECT " + targetAddress + " HTTP/1.1\r\nHost: " + targetAddress + "\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return tunnel.canReadLine(); }));
    EXPECT_TRUE(tunnel.readLine().startsWith("HTTP/1.1 200"));
    // The core opens its own connection to the target for the tunnel.
    ASSERT_TRUE(spinUntil([&] { return target.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> far(target.nextPendingConnection());
    ASSERT_TRUE(spinUntil([&] { return tunnel.canReadLine(); }));
    EXPECT_EQ(tunnel.readLine(), "\r\n"); // the end of the answer's head: what follows is the target's
    // Once the tunnel is open, bytes pass unchanged in both directions.
    tunnel.write("ping");
    ASSERT_TRUE(spinUntil([&] { return far->bytesAvailable() >= 4; }));
    EXPECT_EQ(far->readAll(), "ping");
    far->write("pong");
    ASSERT_TRUE(spinUntil([&] { return tunnel.bytesAvailable() >= 4; }));
    EXPECT_EQ(tunnel.readAll(), "pong");

    // A plain request by absolute URI reaches the target in origin form.
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(spinUntil([&] { return plain.state() == QAbstractSocket::ConnectedState; }));
    // Proxy-Connection is sent so the test can see the core strip it on the way to the target.
    plain.write("GET http://" + targetAddress + "/generate_204?x=1 HTTP/1.1\r\nHost: " + targetAddress
                + "\r\nProxy-Connection: keep-alive\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return target.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> origin(target.nextPendingConnection());
    QByteArray request;
    ASSERT_TRUE(spinUntil([&] {
        request += origin->readAll();
        return request.contains("\r\n\r\n");
    }));
    // The absolute URI is cut to path and query, and the forwarded head gains Connection: close
    // and loses Proxy-Connection.
    EXPECT_TRUE(request.startsWith("GET /generate_204?x=1 HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nConnection: close\r\n"));
    EXPECT_FALSE(request.contains("Proxy-Connection"));
    // The target's answer comes back through the proxy unchanged, and its close ends the exchange.
    origin->write("HTTP/1.1 204 No Content\r\n\r\n");
    origin->disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return plain.canReadLine(); }));
    EXPECT_EQ(plain.readLine(), "HTTP/1.1 204 No Content\r\n");

    // SIGINT is expected to end a listening core normally with exit code 0.
    interrupt(*core, SIGINT);
    ASSERT_TRUE(core->waitForFinished(5000));
    EXPECT_EQ(core->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(core->exitCode(), 0);
}

// One start of the core: config is the exact file content, or none to leave config.yaml out;
// encrypted and key become the two NORVALE variables; expectConfig and expectPasswords are the
// record's config and passwords values, and listens tells whether the core should serve the port.
struct ConfigCase {
    const char *name;
    std::optional<QByteArray> config; // none: no config.yaml
    bool encrypted;
    QString key;
    const char *expectConfig;
    const char *expectPasswords;
    bool listens;
};

TEST_F(StandinCoreTest, ConfigurationAndPasswordOutcomes)
{
    const int port = freePort();
    const QByteArray portText = QByteArray::number(port);
    const QByteArray sealed = EncryptUtils::aesEncryptWithKey(passwordKey, QStringLiteral("x")).toUtf8();
    // The second proxy has no password, yet the right key still gives "deciphered", so a proxy
    // without a password does not count as a failure.
    const QByteArray twoProxies = "{\"mixed-port\":" + portText + ",\"proxies\":[{\"password\":\"" + sealed
                                  + "\"},{\"name\":\"no password\"}]}";
    // A wrong or short key still reads the config and listens, with passwords "failed"; a port
    // above 65535 or non-numeric text leaves the config read but nothing listening.
    const ConfigCase cases[] = {
        {"right key", twoProxies, true, passwordKey, "read", "deciphered", true},
        {"wrong key", twoProxies, true, QStringLiteral("0123456789abcdef"), "read", "failed", true},
        {"key of the wrong length", twoProxies, true, QStringLiteral("short"), "read", "failed", true},
        {"passwords in clear", twoProxies, false, passwordKey, "read", "none", true},
        {"plain text where a cipher belongs", "{\"mixed-port\":" + portText + ",\"proxies\":[{\"password\":\"secret\"}]}",
         true, passwordKey, "read", "failed", true},
        {"no proxies", "{\"mixed-port\":" + portText + "}", true, passwordKey, "read", "none", true},
        {"port out of range", QByteArray("{\"mixed-port\":70000}"), true, passwordKey, "read", "none", false},
        {"port as other text", QByteArray("{\"mixed-port\":\"78x\"}"), true, passwordKey, "read", "none", false},
        {"not JSON", QByteArray("mixed-port: 7890\n"), true, passwordKey, "invalid", "none", false},
        {"no configuration", std::nullopt, true, passwordKey, "missing", "none", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the last case's record and config keeps waitForRecord from reading a stale
        // file.
        QFile::remove(coreFolder() + QStringLiteral("/core-record.json"));
        QFile::remove(coreFolder() + QStringLiteral("/config.yaml"));
        if (c.config)
            writeFile(QStringLiteral("config.yaml"), *c.config);
        // No -d argument, so the core finds its folder through USERPROFILE alone.
        QProcess &core = start({}, c.encrypted, c.key);
        const QJsonObject record = waitForRecord();
        EXPECT_EQ(record.value(QStringLiteral("config")), QString::fromLatin1(c.expectConfig));
        EXPECT_EQ(record.value(QStringLiteral("passwords")), QString::fromLatin1(c.expectPasswords));
        EXPECT_EQ(record.value(QStringLiteral("listening")), c.listens);
        if (c.listens) {
            EXPECT_EQ(record.value(QStringLiteral("mixedPort")), port);
            // SIGTERM, like SIGINT, is expected to end a listening core with exit code 0.
            interrupt(core, SIGTERM);
            ASSERT_TRUE(core.waitForFinished(5000));
            EXPECT_EQ(core.exitCode(), 0);
        } else {
            // A start that ended: the client sees the process gone.
            EXPECT_TRUE(record.value(QStringLiteral("mixedPort")).isNull());
            ASSERT_TRUE(core.waitForFinished(5000));
            // A core that cannot listen is expected to exit on its own with code 2 after writing
            // its record.
            EXPECT_EQ(core.exitCode(), 2);
        }
    }
}

TEST_F(StandinCoreTest, IgnoringCtrlCItSurvivesUntilKilled)
{
    writeConfig(freePort());
    // With ignoreCtrlC set, SIGINT must not stop the core.
    writeControl({{QStringLiteral("ignoreCtrlC"), true}});
    QProcess *core = nullptr;
    startListening(core);
    interrupt(*core, SIGINT);
    // Still running after 1.5 s counts as SIGINT ignored.
    EXPECT_FALSE(core->waitForFinished(1500)) << "SIGINT was to be ignored";
    interrupt(*core, SIGKILL);
    ASSERT_TRUE(core->waitForFinished(5000));
    // SIGKILL cannot be caught, so the exit is a crash rather than a normal one.
    EXPECT_EQ(core->exitStatus(), QProcess::CrashExit);
}

TEST_F(StandinCoreTest, DiesOnItsOwnWhenTold)
{
    writeConfig(freePort());
    // dieAfterMs makes the core exit by itself about 300 ms after start, with code 3.
    writeControl({{QStringLiteral("dieAfterMs"), 300}});
    QProcess *core = nullptr;
    startListening(core);
    ASSERT_TRUE(core->waitForFinished(5000));
    EXPECT_EQ(core->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(core->exitCode(), 3);
}

// The adapter line the Linux simulation reads: added after the delay,
// removed at the stop, other cores' lines untouched.
TEST_F(StandinCoreTest, AdapterLineLivesWithTheCore)
{
    const QString table = tempPath(QStringLiteral("adapters.tsv"));
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A line owned by another process, which the core must leave untouched both when adding
        // and when removing its own line.
        file.write("1\tother\t3\n");
    }
    const auto readTable = [&] {
        QFile file(table);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    writeConfig(freePort());
    writeControl({{QStringLiteral("adapter"),
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("trevo")},
                               {QStringLiteral("index"), 17},
                               {QStringLiteral("afterMs"), 300}}}});
    QProcess *core = nullptr;
    startListening(core);
    // Lines are pid, name and index separated by tabs, e.g. pid 4242 gives "4242\ttrevo\t17\n".
    const QByteArray line = QByteArray::number(core->processId()) + "\ttrevo\t17\n";
    // Checked right after the record appears, before the 300 ms delay is expected to have passed.
    EXPECT_EQ(readTable(), "1\tother\t3\n") << "the line came before its delay";
    ASSERT_TRUE(spinUntil([&] { return readTable().contains(line); }, 5000));
    EXPECT_EQ(readTable(), "1\tother\t3\n" + line);

    interrupt(*core, SIGINT);
    ASSERT_TRUE(core->waitForFinished(5000));
    EXPECT_EQ(core->exitCode(), 0);
    // After a normal stop, only the core's own line is gone.
    EXPECT_EQ(readTable(), "1\tother\t3\n");
}
