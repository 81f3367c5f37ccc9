// The client killed with SIGKILL in the middle of its own writes (the
// crash_writer child) leaves every file either as it was or as it was meant
// to become, and starts normally from what is left.
//
// The kill moments are drawn from a seed printed at the start; set
// TREVO_CRASH_SEED to replay a run and TREVO_CRASH_KILLS for the number of
// kills (scripts/crash-long.sh runs 1000).

#include "crash_folder_check.h"
#include "crash_payload.h"

#include "support/test_support.h"

#include "app.h"
#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "global/global_state.h"
#include "platform/linux_device_facts.h"
#include "session/user_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/log_utils.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <random>

namespace {
int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

class CrashSafety : public TrevoTest {
protected:
    // Starts the writer on the folder and kills it `delayMs` after its first round.
    bool killWriterAfter(const QString &folder, qint64 firstSeq, int delayMs)
    {
        QProcess writer;
        // The writer's debug echo of every log entry; shown only when it ends on its own.
        const QString errors = tempPath(QStringLiteral("writer-stderr.txt"));
        writer.setStandardErrorFile(errors);
        writer.start(qEnvironmentVariable("TREVO_CRASH_WRITER"), {folder, QString::number(firstSeq)});
        if (!writer.waitForStarted(10000))
            return false;
        QByteArray out;
        while (!out.contains("writing") && writer.state() == QProcess::Running && writer.waitForReadyRead(30000))
            out += writer.readAllStandardOutput();
        if (out.contains("writing")) {
            QThread::msleep(ulong(delayMs));
            ::kill(pid_t(writer.processId()), SIGKILL);
        } else {
            writer.kill(); // it never got going
        }
        writer.waitForFinished(10000);
        if (writer.exitStatus() == QProcess::CrashExit && out.contains("writing"))
            return true;
        QFile stderrFile(errors);
        stderrFile.open(QIODevice::ReadOnly);
        ADD_FAILURE() << "the writer ended on its own:\n" << stderrFile.readAll().right(3000).toStdString();
        return false;
    }

    // The client's start-up steps on a copy of what the kill left.
    QStringList startUpProblems(const QString &folder, const QString &copy)
    {
        QDir(copy).removeRecursively();
        copyFolder(folder, copy);
        PathConstant::initWith(copy);
        resetProcessState();
        QStringList problems;
        waitFor(LocalStorage::init());
        if (QFileInfo::exists(PathConstant::windowsSpFilePath()) && !LocalStorage::hasKey(QStringLiteral("crash_probe")))
            problems << QStringLiteral("the store started empty");
        const bool hadUser = QFileInfo(PathConstant::userInfoFilePath()).size() > 0;
        if (UserUtils::checkUserLogin() != hadUser)
            problems << QStringLiteral("the stored session was not restored");
        (void)ConnectUtils::getSelectedLocation();
        waitFor(LogUtils::instance().init());
        return problems;
    }
};
} // namespace

TEST_F(CrashSafety, KilledWritesLeaveOldOrNewFilesAndTheClientStarts)
{
    ASSERT_FALSE(qEnvironmentVariable("TREVO_CRASH_WRITER").isEmpty());
    const unsigned seed = unsigned(envNumber("TREVO_CRASH_SEED", int(std::random_device{}() & 0x7fffffff)));
    const int kills = envNumber("TREVO_CRASH_KILLS", 20);
    std::printf("crash-safety seed %u (TREVO_CRASH_SEED=%u replays it)\n", seed, seed);
    std::fflush(stdout);
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> delayMs(0, 400);

    const QString folder = tempPath(QStringLiteral("writer/trevo"));
    const QString copy = tempPath(QStringLiteral("start/trevo"));
    const QString deviceId = LinuxDeviceFacts::machineId();
    int corrupt = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        const int delay = delayMs(draw);
        ASSERT_TRUE(killWriterAfter(folder, qint64(kill) * 1000000, delay)) << "kill " << kill;
        QStringList problems = CrashFolderCheck::problems(folder, deviceId);
        problems += startUpProblems(folder, copy);
        if (!problems.isEmpty()) {
            ++corrupt;
            ADD_FAILURE() << "kill " << kill << " after " << delay << " ms (seed " << seed << "):\n"
                          << problems.join(QLatin1Char('\n')).toStdString();
        }
    }
    std::printf("kills %d corrupt %d\n", kills, corrupt);
    std::fflush(stdout);
}

// The real client, started offscreen on what the last kill left, reaches
// its main view (it quits at the first frame that shows it).
TEST_F(CrashSafety, TheClientShowsItsMainViewAfterAKill)
{
    const QString client = qEnvironmentVariable("TREVO_CLIENT_EXE");
    ASSERT_FALSE(client.isEmpty());
    const QString xdg = tempPath(QStringLiteral("xdg"));
    ASSERT_TRUE(killWriterAfter(xdg + QStringLiteral("/trevo"), 1000000, 150));
    ASSERT_TRUE(CrashFolderCheck::problems(xdg + QStringLiteral("/trevo"), LinuxDeviceFacts::machineId()).isEmpty());

    QProcess trevo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), xdg);
    environment.insert(QStringLiteral("HOME"), tempPath(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TREVO_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    trevo.setProcessEnvironment(environment);
    QDir().mkpath(tempPath(QStringLiteral("home")));
    trevo.start(client, {});
    ASSERT_TRUE(trevo.waitForFinished(90000)) << "the client did not quit after its first frame";
    const QByteArray out = trevo.readAllStandardOutput();
    EXPECT_EQ(trevo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(trevo.exitCode(), 0);
    EXPECT_TRUE(out.contains("main-view-frame-ns")) << out.right(2000).toStdString();
    QFile log(xdg + QStringLiteral("/trevo/operation.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("show main view"));
}
