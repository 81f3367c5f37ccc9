// Tap-to-connected time against the service stand-in with a delay D on every
// service call. The sequence has three service steps one after the other
// (regional check, IP information, configuration with rules side by side), so
// the time should be about 3·D plus the client's own work, printed beside it.
//
//   build-test/bench/bench_connect [D1 D2 ...]   (milliseconds; default 0 50 100 200)

#include "bench_support.h"

#include "app_config.h"
#include "common/async.h"
#include "connection/core_control.h"
#include "global/global_state.h"
#include "page/main/home/home_logic.h"
#include "platform/channel_utils.h"
#include "platform/client/client_manager.h"
#include "platform/platform.h"
#include "sandbox_server.h"
#include "session/login_utils.h"
#include "tools/encrypt_utils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchEnvironment environment;

    SandboxServer server;
    if (!server.listen(0))
        return 1;
    Environment env = Environment::fromBuildSettings();
    env.apiOrigin = server.origin();
    AppConfig::instance().setEnvironmentForTesting(env);
    GlobalState::instance().init();

    LoginUtils::SignInArgs args;
    args.email = QStringLiteral("demo@trevo.dev");
    args.password = EncryptUtils::aesEncrypt(QStringLiteral("Demo1234!"));
    if (!runToEnd(LoginUtils::signIn(args))) {
        std::fprintf(stderr, "sign-in against the stand-in failed\n");
        return 1;
    }

    // The macOS variant: a native side that starts the "core" at once.
    Platform::setCurrent(PlatformKind::MacOS);
    CoreControl::init();
    ClientManager::init();
    ChannelUtils::setNativeSide([](QString, QVariant) -> Task<QVariant> { co_return true; });

    QList<int> delays{0, 50, 100, 200};
    if (argc > 1) {
        delays.clear();
        for (int i = 1; i < argc; ++i)
            delays << QString::fromLocal8Bit(argv[i]).toInt();
    }
    HomeLogic logic;
    // Printed at the end: the client's operation log also goes to the console.
    QStringList table{QStringLiteral("%1 %2 %3 %4").arg("D (ms)", 8).arg("tap->on (ms)", 14).arg("3*D (ms)", 10).arg("client (ms)", 14)};
    for (int d : delays) {
        for (const char *path : {"/norvale/api/clientUser/regionalRestrict/check", "/getIpInfo",
                                 "/norvale/api/pickUpPoint/config", "/norvale/api/groupRule/get"}) {
            SandboxFault fault;
            fault.path = QString::fromLatin1(path);
            fault.delayMs = d;
            server.injectFault(fault);
        }
        QElapsedTimer timer;
        timer.start();
        logic.clickConnect();
        if (!spinUntil([] { return GlobalState::instance().isConnected(); }, 60000)) {
            std::fprintf(stderr, "no connection with D = %d ms\n", d);
            return 1;
        }
        const qint64 elapsed = timer.elapsed();
        table << QStringLiteral("%1 %2 %3 %4").arg(d, 8).arg(elapsed, 14).arg(3 * d, 10).arg(elapsed - 3 * d, 14);
        runToEnd(logic.stopConnect());
    }
    std::printf("\n%s\n", qPrintable(table.join(QLatin1Char('\n'))));
    return 0;
}
