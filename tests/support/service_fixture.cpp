/*
 * Sets up service tests against a local sandbox server. Each case starts the server on a free
 * loopback port and points the environment record's API, GeoIP and push-channel addresses at it.
 * It then fixes the locale, initialises the native utilities and the store, and installs a fresh
 * analytics recorder. Helpers sign in through LoginUtils, split the operation log back into
 * messages, list the toasts shown and give an origin where nothing listens.
 */
#include "support/service_fixture.h"

#include "app_config.h"
#include "tools/toast_utils.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "platform/platform_native_utils.h"
#include "tools/navigator.h"
#include "tools/dialog_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/local_storage/local_storage.h"
#include "session/login_utils.h"
#include "session/user_utils.h"

#include <QRegularExpression>
#include <QTcpServer>

void ServiceTest::SetUp()
{
    TrevoTest::SetUp();
    // Port 0 lets the system pick a free port. If listening fails, SetUp ends here, before
    // anything is pointed at the server.
    ASSERT_TRUE(server.listen(0));
    // This must come before the push-channel edit below. useApiOrigin rebuilds the record from the
    // build settings, so calling it later (as a case may, with closedOrigin) resets the web-socket
    // address to the build's.
    useApiOrigin(server.origin());
    // Sign-ins open the push channel: to the stand-in's, never the build's address.
    Environment env = AppConfig::instance().environment();
    env.webSocketUrl = server.webSocketUrl();
    AppConfig::instance().setEnvironmentForTesting(env);
    Messages::setLocaleName(QStringLiteral("en_US"));
    PlatformNativeUtils::init();
    waitFor(LocalStorage::init());
    // FirebaseUtils owns the recorder after install; the fixture keeps only the raw pointer and
    // never deletes it.
    analytics = RecordingAnalytics::install();
}

void ServiceTest::TearDown()
{
    // Lets replies, timers and queued calls left by the case run while the server still exists,
    // before the base TearDown resets the services.
    drainEvents(20);
    TrevoTest::TearDown();
}

void ServiceTest::useApiOrigin(const QString &origin)
{
    Environment env = Environment::fromBuildSettings();
    env.apiOrigin = origin;
    env.geoipOrigin = origin;
    AppConfig::instance().setEnvironmentForTesting(env);
}

bool ServiceTest::signIn(const QString &email, const QString &password)
{
    LoginUtils::SignInArgs args;
    args.email = email;
    // The password goes into the arguments already enciphered with the default key; the bool is
    // whatever the sign-in task yields.
    args.password = EncryptUtils::aesEncrypt(password);
    return waitFor(LoginUtils::signIn(args));
}

QStringList ServiceTest::logMessages() const
{
    // Matches an entry header at the start of the text or right after a newline: a timestamp, one
    // of six level words and a space.
    static const QRegularExpression entryStart(
        QStringLiteral(R"((?:^|(?<=\n))\d{4}-\d\d-\d\dT[\d:.]+ (?:VERBOSE|DEBUG|INFO|WARNING|ERROR|WTF) )"));
    const QString text = operationLogText();
    QStringList messages;
    auto it = entryStart.globalMatch(text);
    QList<QPair<qsizetype, qsizetype>> spans; // message start, entry start
    while (it.hasNext()) {
        const auto m = it.next();
        // capturedEnd marks where the message text begins and capturedStart where its header
        // begins; the next header's start ends the previous message.
        spans.append({m.capturedEnd(), m.capturedStart()});
    }
    for (int i = 0; i < spans.size(); ++i) {
        // The last message runs to the end of the text.
        const qsizetype end = i + 1 < spans.size() ? spans[i + 1].second : text.size();
        QString message = text.mid(spans[i].first, end - spans[i].first);
        // Each entry ends in a blank line. Only those two newlines are dropped, so a newline
        // inside a message survives.
        if (message.endsWith(QStringLiteral("\n\n")))
            message.chop(2);
        // 9 and 7 are the lengths of the ##Begin## and ##End## markers. The text between them is
        // deciphered with the default key, and a CipherError passes out of logMessages.
        if (message.startsWith(QStringLiteral("##Begin##")) && message.endsWith(QStringLiteral("##End##")))
            message = EncryptUtils::aesDecrypt(message.mid(9, message.size() - 9 - 7));
        messages << message;
    }
    return messages;
}

QStringList ServiceTest::toasts() const { return ToastUtils::instance().texts(); }

QString ServiceTest::closedOrigin()
{
    // Binds a free loopback port and releases it at once, so connections to it are refused unless
    // another process takes the port in the meantime.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
