// Building and writing the core's configuration file for a large service
// answer, in both forms: wall time per build, for 10,000 and 50,000 rules
// with 100 proxies (it should grow linearly with the rules). For instruction
// counts, run it under callgrind:
//
//   valgrind --tool=callgrind build-run/bench/bench_config_build 10000
//
//   build-test/bench/bench_config_build [rules ...]   (default 10000 50000)

#include "bench_support.h"

#include "connection/connect_utils.h"
#include "platform/platform.h"
#include "session/user_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

namespace {
// Fills the two cached service answers that ConnectUtils::handleConfig builds from, so no service
// is needed: a configuration with `proxies` trojan proxies (only the first marked default) and a
// default rule list of `rules` suffix rules followed by a GEOIP and a final MATCH line, plus one
// company rule; with rules = 10000 the default list holds 10002 entries.
void fillCachedAnswers(int rules, int proxies)
{
    PickUpPointConfigResponseData config;
    config.mode = QStringLiteral("rule");
    config.mixedPort = 7890;
    config.socksPort = 7891;
    config.logLevel = QStringLiteral("info");
    config.externalController = QStringLiteral("127.0.0.1:9090");
    config.tun = PickUpPointConfigResponseDataTun{};
    config.proxies = QList<PickUpPointConfigResponseDataProxies>{};
    for (int i = 0; i < proxies; ++i) {
        PickUpPointConfigResponseDataProxies proxy;
        proxy.name = QStringLiteral("proxy-%1").arg(i);
        proxy.server = QStringLiteral("node%1.example.net").arg(i);
        proxy.port = QStringLiteral("443");
        proxy.type = QStringLiteral("trojan");
        proxy.isDefault = i == 0;
        proxy.source = QStringLiteral("src-%1").arg(i);
        proxy.routerId = QStringLiteral("router-%1").arg(i);
        config.proxies->append(proxy);
    }
    // Assigned afresh on every call, replacing whatever an earlier round left in the cached
    // answer.
    ConnectUtils::currentPickUpPointConfig = config;

    GroupRuleResponseData groupRules;
    groupRules.defaultRule = QList<QString>{};
    for (int i = 0; i < rules; ++i)
        groupRules.defaultRule->append(QStringLiteral("DOMAIN-SUFFIX,site%1.example,smart").arg(i));
    groupRules.defaultRule->append(QStringLiteral("GEOIP,CN,DIRECT"));
    groupRules.defaultRule->append(QStringLiteral("MATCH,smart"));
    groupRules.companyRule = QList<QString>{QStringLiteral("DOMAIN,intranet.example,DIRECT")};
    ConnectUtils::currentGroupRule = groupRules;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Created before anything else: it gives the run a private configuration directory and wires
    // the client's services as at start-up.
    BenchEnvironment environment;
    UserInfoResponseData user;
    user.token = QStringLiteral("bench-token");
    user.routerName = QStringLiteral("bench-router");
    // A user with a token and router name is stored in the user module before any build runs.
    UserUtils::userModule() = user;

    QList<int> sizes{10000, 50000};
    // Arguments replace both default sizes; a non-numeric argument becomes 0 rules, since
    // QString::toInt returns 0 when it fails.
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes << QString::fromLocal8Bit(argv[i]).toInt();
    }
    // Printed at the end: the client's operation log also goes to the console.
    QStringList table{QStringLiteral("%1 %2 %3 %4").arg("rules", 8).arg("proxies", 8).arg("form", 6).arg("build (ms)", 12)};
    for (int rules : sizes) {
        // Each size is built twice, once per platform, with the label printed for that platform's
        // form: Windows for JSON, Linux for TOML.
        for (const auto &[form, platform] : {std::pair{"json", PlatformKind::Windows}, std::pair{"toml", PlatformKind::Linux}}) {
            // Refilled before each build so both forms start from identical cached answers, and
            // the fill stays outside the timed span.
            fillCachedAnswers(rules, 100);
            Platform::setCurrent(platform);
            QElapsedTimer timer;
            timer.start();
            // runToEnd spins the event loop until the task is ready, so the elapsed time covers
            // the whole asynchronous build including writing the file.
            const bool written = runToEnd(ConnectUtils::handleConfig(ConnectType::smart()));
            const qint64 elapsed = timer.elapsed();
            // A failed build ends the run with exit code 1, before the table is printed.
            if (!written) {
                std::fprintf(stderr, "the %s build failed\n", form);
                return 1;
            }
            // Field widths 8, 8, 6 and 12 repeat the header's, so the columns line up.
            table << QStringLiteral("%1 %2 %3 %4").arg(rules, 8).arg(100, 8).arg(QString::fromLatin1(form), 6).arg(elapsed, 12);
        }
    }
    std::printf("\n%s\n", qPrintable(table.join(QLatin1Char('\n'))));
    return 0;
}
