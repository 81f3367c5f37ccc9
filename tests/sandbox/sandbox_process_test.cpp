// The trevo-sandbox executable as tests and developers start it.

#include "sandbox_test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
// Uses TREVO_SANDBOX_EXE when it is set. Otherwise it looks for trevo-sandbox in the sandbox
// directory beside the test binary's directory. It returns an empty string when that file is not
// executable.
QString sandboxExe()
{
    const QString fromCTest = qEnvironmentVariable("TREVO_SANDBOX_EXE");
    if (!fromCTest.isEmpty())
        return fromCTest;
    // Run by hand: the executable's place in the build tree.
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QStringLiteral("/../sandbox/trevo-sandbox"));
    // canonicalFilePath resolves the ".." so the process starts from a real path.
    return beside.isExecutable() ? beside.canonicalFilePath() : QString();
}

// Kills the process when the guard leaves scope, including an early return from a failed ASSERT,
// so no sandbox keeps running after a test.
struct ProcessGuard {
    QProcess &process;
    ~ProcessGuard()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            // Waits up to 5 s for the kill to finish.
            process.waitForFinished(5000);
        }
    }
};
} // namespace

TEST_F(TrevoTest, SandboxExecutablePrintsItsAddressAndServes)
{
    ASSERT_FALSE(sandboxExe().isEmpty()) << "trevo-sandbox not found (TREVO_SANDBOX_EXE)";
    QProcess process;
    ProcessGuard guard{process};
    // Port 0 lets the system choose a free port. The first line of output reveals which port was
    // chosen.
    process.start(sandboxExe(), {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Also stops waiting when the process exits, so an early exit fails at the regex match instead
    // of waiting out the full 20 s.
    ASSERT_TRUE(spinUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 20000));
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    const auto match = QRegularExpression(QStringLiteral("^trevo-sandbox listening on (http://127\\.0\\.0\\.1:(\\d+))$")).match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    // The printed port must be the one actually bound, never the requested 0.
    EXPECT_NE(match.captured(2).toInt(), 0);

    SandboxHttp http(match.captured(1));
    const HttpResult versions = http.get(QStringLiteral("/norvale/api/client/version/query?type=windows"));
    EXPECT_EQ(versions.status, 401); // a catalogue call, answered in the envelope
    EXPECT_EQ(versions.code(), QStringLiteral("ERR_INVALID_TOKEN"));
    const HttpResult ip = http.get(QStringLiteral("/getIpInfo"));
    EXPECT_EQ(ip.status, 200);
    EXPECT_EQ(ip.json()["country_code"], "CN");
}

// --help exits with 0 and mentions --port. A port above 65535 makes the process exit with a
// non-zero code.
TEST_F(TrevoTest, SandboxExecutableHelpAndBadPort)
{
    ASSERT_FALSE(sandboxExe().isEmpty());
    QProcess help;
    help.start(sandboxExe(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(20000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--port"));

    QProcess bad;
    bad.start(sandboxExe(), {QStringLiteral("--port"), QStringLiteral("70000")});
    ASSERT_TRUE(bad.waitForFinished(20000));
    EXPECT_NE(bad.exitCode(), 0);
}
