/*
 * Runs gsettings as a child process for each get, set or schema check. The program's path is
 * looked up on first use and cached in a global under a mutex; a test can replace the cached path
 * or clear it.
 */
#include "platform/linux/linux_gsettings.h"

#include <QProcess>
#include <QStandardPaths>
#include <mutex>

namespace {
std::mutex g_mutex;
std::optional<QString> g_program; // none: not looked up yet

struct Run {
    bool ok = false;
    QString output;
};

Run runGsettings(const QStringList &arguments)
{
    const QString path = LinuxGsettings::program();
    // Without a program, Run's ok stays false, so every get, set and schema check fails.
    if (path.isEmpty())
        return {};
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // After 10 s the process is killed and the call counts as failed.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    Run run;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Trimming drops the trailing newline, leaving text like "'manual'".
    run.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return run;
}
} // namespace

namespace LinuxGsettings {

QString program()
{
    std::lock_guard lock(g_mutex);
    // An empty result is cached too, so the lookup is not repeated until setProgramForTesting
    // clears it.
    if (!g_program)
        g_program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    return *g_program;
}

void setProgramForTesting(const QString &path)
{
    std::lock_guard lock(g_mutex);
    g_program = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// The schema counts as present when list-keys succeeds for it.
bool hasProxySchema() { return runGsettings({QStringLiteral("list-keys"), QStringLiteral("org.gnome.system.proxy")}).ok; }

std::optional<QString> get(const QString &schema, const QString &key)
{
    const Run run = runGsettings({QStringLiteral("get"), schema, key});
    if (!run.ok)
        return std::nullopt;
    return run.output;
}

bool set(const QString &schema, const QString &key, const QString &value)
{
    return runGsettings({QStringLiteral("set"), schema, key, value}).ok;
}

} // namespace LinuxGsettings
