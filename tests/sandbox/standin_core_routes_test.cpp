// The stand-in core routes each request by the configuration's rules: to
// the target directly, through a proxy's relay with the stand-in tunnel
// protocol, or refused; every decision is a line of core-routes.jsonl.

#include "loopback_exchange.h"
#include "support/test_support.h"
#include "tools/encrypt_utils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

namespace {

const QString passwordKey = QStringLiteral("k3y-0f-sixteen!!");

// Asks the system for an unused loopback port and releases it when probe goes out of scope; the
// first test points delta at such a port, where nothing listens.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A relay that answers every tunnel request with `status`; an opened tunnel
// then answers one HTTP request as an origin would.
class ScriptedRelay {
public:
    // Accepts every pending connection each time newConnection fires, since one signal may stand
    // for several connections.
    explicit ScriptedRelay(int status) : m_status(status)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Heads are appended in arrival order, so index 0 is the first tunnel the core opened through
    // this relay.
    QList<QByteArray> tunnelHeads; // every CONNECT head, whole

private:
    void serve(QTcpSocket *socket)
    {
        // Shared pointers keep the buffer and the tunnel flag alive across readyRead calls, one
        // pair per connection.
        auto data = std::make_shared<QByteArray>();
        auto open = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, data, open] {
            *data += socket->readAll();
            // Waits for a full head; a partial one stays buffered for the next readyRead.
            const qsizetype end = data->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            if (!*open) {
                // The first head is the CONNECT request, kept with its blank line and cut from the
                // buffer so that what remains is the tunneled request.
                tunnelHeads.append(data->left(end + 4));
                data->remove(0, end + 4);
                // Any status but 200 refuses the tunnel with an empty answer and closes; for 407
                // the test expects the core to report 502 with the outcome "relay answered 407".
                if (m_status != 200) {
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " No\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                *open = true;
                socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
                // The tunneled request may arrive in the same read as the CONNECT head; if its
                // head is not complete yet, the answer waits for a later read.
                if (!data->contains("\r\n\r\n"))
                    return;
            }
            // Echoes the tunneled request line: a buffer starting "GET /x HTTP/1.1\r\nHost: ..."
            // gives the body "relay answered GET /x HTTP/1.1", and the connection closes after
            // that one answer.
            const QByteArray body = "relay answered " + data->left(data->indexOf("\r\n"));
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
    int m_status;
    QTcpServer m_server;
};

class StandinCoreRoutesTest : public TrevoTest {
protected:
    void TearDown() override
    {
        // Kills a core still running, waiting up to 5 s, so no process outlives the case.
        if (m_core.state() != QProcess::NotRunning) {
            m_core.kill();
            m_core.waitForFinished(5000);
        }
        TrevoTest::TearDown();
    }

    // The folder the core finds under USERPROFILE, which startCore points at the temp profile.
    QString coreFolder() const { return tempPath(QStringLiteral("profile/.config/trevo")); }

    // Starts the core on `config` and waits until its mixed port is open.
    bool startCore(QJsonObject config)
    {
        // Each start takes a new port and writes it into the configuration as mixed-port, the port
        // every request is then sent to.
        m_port = freePort();
        config.insert(QStringLiteral("mixed-port"), m_port);
        QDir().mkpath(coreFolder());
        QFile file(coreFolder() + QStringLiteral("/config.yaml"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The configuration is written as JSON even though the file is named config.yaml.
        file.write(QJsonDocument(config).toJson());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("USERPROFILE"), tempPath(QStringLiteral("profile")));
        // With NORVALE_ENCRYPT_PWD TRUE the core deciphers each proxy password with
        // NORVALE_ENCRYPT_PWD_KEY, the same passwordKey that proxy() enciphered with.
        environment.insert(QStringLiteral("NORVALE_ENCRYPT_PWD"), QStringLiteral("TRUE"));
        environment.insert(QStringLiteral("NORVALE_ENCRYPT_PWD_KEY"), passwordKey);
        m_core.setProcessEnvironment(environment);
        m_core.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_core.start(qEnvironmentVariable("TREVO_STANDIN_CORE"), QStringList{});
        // Ready means core-record.json exists and its listening field is true; an absent or
        // partial record keeps the wait going.
        return spinUntil([&] {
            QFile record(coreFolder() + QStringLiteral("/core-record.json"));
            return record.open(QIODevice::ReadOnly)
                   && QJsonDocument::fromJson(record.readAll()).object().value(QStringLiteral("listening")).toBool();
        });
    }

    QList<QJsonObject> journal() const
    {
        // Parses one JSON object per line and skips empty lines, such as the one after the
        // trailing newline; an absent file gives an empty list, which the first request is
        // compared against.
        QList<QJsonObject> lines;
        QFile file(coreFolder() + QStringLiteral("/core-routes.jsonl"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    lines.append(QJsonDocument::fromJson(line).object());
            }
        }
        return lines;
    }

    static QJsonObject proxy(const char *name, quint16 port, const QString &token, bool isDefault = false)
    {
        return {{QStringLiteral("name"), QString::fromLatin1(name)},
                {QStringLiteral("type"), QStringLiteral("trojan")},
                {QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("port"), QString::number(port)},
                {QStringLiteral("password"), EncryptUtils::aesEncryptWithKey(passwordKey, token)},
                {QStringLiteral("is-default"), isDefault}};
    }

    QProcess m_core;
    quint16 m_port = 0;
};

// Builds a JSON array of Latin-1 strings for rule and member lists.
QJsonArray strings(std::initializer_list<const char *> texts)
{
    QJsonArray array;
    for (const char *text : texts)
        array.append(QString::fromLatin1(text));
    return array;
}

} // namespace

TEST_F(StandinCoreRoutesTest, EachRequestGoesWhereItsFirstMatchingRuleSends)
{
    ScriptedRelay relay(200);
    ScriptedRelay refusing(407);
    LoopbackOrigin origin("origin");
    const quint16 closed = freePort();
    // Rules are tried in order. outer resolves through inner to its first member alpha, empty has
    // no members, missing and smart name no proxy or group, and beta is the only proxy marked
    // is-default.
    const QJsonObject config{
        {QStringLiteral("proxies"),
         QJsonArray{proxy("alpha", relay.port(), QStringLiteral("token-alpha")),
                    proxy("beta", relay.port(), QStringLiteral("token-beta"), true),
                    proxy("gamma", refusing.port(), QStringLiteral("token-gamma")),
                    proxy("delta", closed, QStringLiteral("token-delta"))}},
        {QStringLiteral("proxy-groups"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("outer")}, {QStringLiteral("proxies"), strings({"inner", "alpha"})}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("inner")}, {QStringLiteral("proxies"), strings({"alpha", "beta"})}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("empty")}, {QStringLiteral("proxies"), QJsonArray{}}}}},
        {QStringLiteral("rules"),
         strings({"DOMAIN,alpha.test,alpha", "DOMAIN-SUFFIX,group.test,outer", "DOMAIN-KEYWORD,blocked,REJECT",
                  "DOMAIN,refused.test,gamma", "DOMAIN,down.test,delta", "DOMAIN,nowhere.test,missing",
                  "DOMAIN,empty.test,empty", "GEOIP,CN,DIRECT", "IP-CIDR,127.0.0.0/8,DIRECT,no-resolve",
                  "MATCH,smart"})},
    };
    ASSERT_TRUE(startCore(config));
    const QByteArray originPort = QByteArray::number(origin.port());

    struct Case {
        QByteArray host;
        QByteArray port;
        bool tunnel; // CONNECT rather than an absolute URI
        int status;
        const char *rule;
        const char *target;
        const char *route;
        const char *proxy; // "" for none
        const char *outcome;
        QByteArray answeredBy; // the end of the body
    };
    const Case cases[] = {
        {"alpha.test", "81", false, 200, "DOMAIN,alpha.test,alpha", "alpha", "proxy", "alpha", "connected", "relay answered GET /x HTTP/1.1"},
        {"alpha.test", "443", true, 200, "DOMAIN,alpha.test,alpha", "alpha", "proxy", "alpha", "connected", "relay answered GET /x HTTP/1.1"},
        {"www.group.test", "80", false, 200, "DOMAIN-SUFFIX,group.test,outer", "outer", "proxy", "alpha", "connected", "relay answered GET /x HTTP/1.1"},
        {"blocked.example", "80", false, 403, "DOMAIN-KEYWORD,blocked,REJECT", "REJECT", "REJECT", "", "rejected", ""},
        {"refused.test", "80", false, 502, "DOMAIN,refused.test,gamma", "gamma", "proxy", "gamma", "relay answered 407", ""},
        {"down.test", "80", false, 502, "DOMAIN,down.test,delta", "delta", "proxy", "delta", "relay unreachable", ""},
        {"nowhere.test", "80", false, 502, "DOMAIN,nowhere.test,missing", "missing", "unknown", "", "unknown target", ""},
        {"empty.test", "80", false, 502, "DOMAIN,empty.test,empty", "empty", "unknown", "", "unknown target", ""},
        {"127.0.0.1", originPort, false, 200, "IP-CIDR,127.0.0.0/8,DIRECT,no-resolve", "DIRECT", "DIRECT", "", "connected", "origin answered GET /x HTTP/1.1"},
        {"elsewhere.example", "80", false, 200, "MATCH,smart", "smart", "proxy", "beta", "connected", "relay answered GET /x HTTP/1.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.host + ":" + c.port + (c.tunnel ? " CONNECT" : " GET")).toStdString());
        const QByteArray authority = c.host + ":" + c.port;
        const QByteArray inner = "GET /x HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
        // A tunnel case sends CONNECT with the inner request right behind it; a plain case sends
        // an absolute-URI GET.
        const QByteArray request = c.tunnel ? "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n" + inner
                                            : "GET http://" + authority + "/x HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
        const QList<QJsonObject> before = journal();
        QByteArray answer = exchangeUntilClosed(m_port, request);
        // An opened tunnel is first acknowledged with its own 200 head; removing that head leaves
        // the inner answer to check.
        if (c.tunnel && c.status == 200) {
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 Connection established\r\n\r\n"));
            answer.remove(0, answer.indexOf("\r\n\r\n") + 4);
        }
        EXPECT_EQ(statusOf(answer), c.status) << answer.toStdString();
        EXPECT_TRUE(answer.endsWith(c.answeredBy)) << answer.toStdString();

        const QList<QJsonObject> lines = journal();
        // Each request adds exactly one journal line, whatever its outcome, including REJECT and
        // unreachable relays.
        ASSERT_EQ(lines.size(), before.size() + 1);
        const QJsonObject &line = lines.last();
        EXPECT_EQ(line.value(QStringLiteral("host")).toString(), QString::fromLatin1(c.host));
        EXPECT_EQ(line.value(QStringLiteral("port")).toInt(), c.port.toInt());
        EXPECT_EQ(line.value(QStringLiteral("rule")).toString(), QString::fromLatin1(c.rule));
        EXPECT_EQ(line.value(QStringLiteral("target")).toString(), QString::fromLatin1(c.target));
        EXPECT_EQ(line.value(QStringLiteral("route")).toString(), QString::fromLatin1(c.route));
        EXPECT_EQ(line.value(QStringLiteral("proxy")).toString(), QString::fromLatin1(c.proxy));
        EXPECT_EQ(line.value(QStringLiteral("outcome")).toString(), QString::fromLatin1(c.outcome));
    }

    // The tunnel protocol as the relay sees it: the target, and the proxy's
    // deciphered password as the credentials.
    ASSERT_FALSE(relay.tunnelHeads.isEmpty());
    // The first case opened the relay's first tunnel, so its head carries alpha's token; the last
    // head comes from the MATCH case through beta.
    EXPECT_EQ(relay.tunnelHeads[0], "CONNECT alpha.test:81 HTTP/1.1\r\nHost: alpha.test:81\r\nProxy-Authorization: Basic "
                                        + QByteArray("trevo:token-alpha").toBase64() + "\r\n\r\n");
    EXPECT_TRUE(relay.tunnelHeads.last().contains(QByteArray("trevo:token-beta").toBase64()));
    // Only refused.test was sent to gamma.
    EXPECT_EQ(refusing.tunnelHeads.size(), 1);
    EXPECT_EQ(origin.requestLines(), QList<QByteArray>{"GET /x HTTP/1.1"}) << "only the DIRECT request reached the origin";
}

TEST_F(StandinCoreRoutesTest, WithoutRulesEverythingGoesDirect)
{
    LoopbackOrigin origin("origin");
    // With no rules, the one proxy, at an unused port, is never contacted, and the request goes
    // straight to the origin.
    ASSERT_TRUE(startCore(QJsonObject{{QStringLiteral("proxies"), QJsonArray{proxy("alpha", freePort(), QStringLiteral("t"))}}}));
    const QByteArray authority = "direct.sandbox.test:" + QByteArray::number(origin.port());
    const QByteArray answer = exchangeUntilClosed(m_port, "GET http://" + authority + "/ HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
    EXPECT_TRUE(answer.endsWith("origin answered GET / HTTP/1.1")) << answer.toStdString();
    const QList<QJsonObject> lines = journal();
    ASSERT_EQ(lines.size(), 1);
    // No rule matched, so the journal line holds a null rule and DIRECT as its target.
    EXPECT_TRUE(lines[0].value(QStringLiteral("rule")).isNull());
    EXPECT_EQ(lines[0].value(QStringLiteral("target")).toString(), QStringLiteral("DIRECT"));
    EXPECT_EQ(lines[0].value(QStringLiteral("outcome")).toString(), QStringLiteral("connected"));
}
