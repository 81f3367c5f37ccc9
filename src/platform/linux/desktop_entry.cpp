/*
 * Registers the running build as the handler of a URL scheme on a Linux desktop. currentSetup
 * gathers the executable, data directory and xdg-mime path. registerWith checks for a system-wide
 * installation and rewrites the user's entry file only when its bytes differ. It then asks
 * xdg-mime for the current default and sets it only when another entry holds it.
 * registerSchemeHandler runs this blocking work on a worker thread and hands back the collected
 * log lines.
 */
#include "platform/linux/desktop_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

struct Run {
    bool ok = false;
    QString output;
    QString problem;
};

// Runs the program directly with its argument list, with stdin from the null device so it cannot
// wait for input, and gives up after 10 s. ok needs a normal exit with code 0; problem then
// carries the exit code and the trimmed stderr.
Run runXdgMime(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    Run run;
    if (!process.waitForFinished(10000)) {
        // A process that did not finish is killed and given one more second to be reaped.
        process.kill();
        process.waitForFinished(1000);
        // FailedToStart covers a program that could not be launched at all; any other unfinished
        // case is reported as the timeout.
        run.problem = process.error() == QProcess::FailedToStart ? QStringLiteral("could not be started")
                                                                 : QStringLiteral("did not finish in 10 s");
        return run;
    }
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (!run.ok)
        run.problem = QStringLiteral("ended with %1: %2")
                          .arg(process.exitCode())
                          .arg(QString::fromUtf8(process.readAllStandardError()).trimmed());
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which never equals an entry text, so
    // registerWith then writes it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

namespace DesktopEntry {

Setup currentSetup(const QString &scheme)
{
    Setup setup;
    setup.executable = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    setup.scheme = scheme;
    setup.dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // The base directory specification: a relative value is to be ignored.
    if (setup.dataHome.isEmpty() || QDir::isRelativePath(setup.dataHome))
        setup.dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    setup.xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    return setup;
}

QString execArgument(const QString &path)
{
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; '%'
    // would start a field code. Then the value's own escapes apply on top,
    // so a backslash ends up doubled once more.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        if (c == u'%')
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Worked example: /opt/my$app becomes "/opt/my\$app" after the first loop and "/opt/my\\$app"
    // after this one; a '%' in the path comes out as "%%".
    QString value;
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString userEntryText(const QString &executable, const QString &scheme)
{
    // The two-string arg fills %1 and %2 in one pass, so a "%1" inside the escaped path is not
    // replaced again; %u is not an arg marker and stays for the launcher to fill with the URL.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Trevo (development build)\n"
                          "Comment=Takes the browser sign-in back to this build of Trevo\n"
                          "Exec=%1 %u\n"
                          "Icon=trevo\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/%2;\n")
        .arg(execArgument(executable), scheme);
}

bool isInstalledSystemWide(const QString &executable)
{
    const QFileInfo exe(executable);
    // Relative to the executable's folder: /usr/bin/trevo is checked against
    // /usr/share/applications/trevo.desktop.
    return QFileInfo::exists(exe.absolutePath() + QStringLiteral("/../share/applications/trevo.desktop"));
}

bool registerWith(const Setup &setup, WorkerLog &log)
{
    // Nothing is written or registered then; the packaged entry counts as the handler being in
    // place.
    if (isInstalledSystemWide(setup.executable)) {
        log.add(QStringLiteral("desktop entry: installed system-wide, the package's entry handles %1 links").arg(setup.scheme));
        return true;
    }
    const QString folder = setup.dataHome + QStringLiteral("/applications");
    const QString path = folder + QLatin1Char('/') + userEntryName;
    const QByteArray text = userEntryText(setup.executable, setup.scheme).toUtf8();
    // Comparing the bytes first keeps repeated starts from rewriting an unchanged entry; QSaveFile
    // renames its temporary file over the old one only on commit.
    if (readAll(path) != text) {
        QSaveFile file(path);
        // The folder must exist before QSaveFile opens its temporary file in it; any failing step
        // returns false, with the old file left as it was.
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size()
            || !file.commit()) {
            log.add(QStringLiteral("desktop entry: cannot write %1: %2").arg(path, file.errorString()));
            return false;
        }
        log.add(QStringLiteral("desktop entry: wrote %1").arg(path));
    }
    // The entry may already be written here, but without xdg-mime it cannot be made the default.
    if (setup.xdgMime.isEmpty()) {
        log.add(QStringLiteral("desktop entry: xdg-mime not found, %1 links are not registered").arg(setup.scheme));
        return false;
    }
    const QString mimeType = QStringLiteral("x-scheme-handler/") + setup.scheme;
    const Run query = runXdgMime(setup.xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A failed query is not fatal: the code goes on and sets the default anyway.
    if (query.ok && query.output == userEntryName)
        return true;
    const Run set = runXdgMime(setup.xdgMime, {QStringLiteral("default"), userEntryName, mimeType});
    if (!set.ok) {
        log.add(QStringLiteral("desktop entry: xdg-mime default %1 %2 %3").arg(userEntryName, mimeType, set.problem));
        return false;
    }
    log.add(QStringLiteral("desktop entry: %1 is the handler of %2").arg(userEntryName, mimeType));
    return true;
}

Task<WorkerLog> registerSchemeHandler(QString scheme)
{
    const Setup setup = currentSetup(scheme);
    // currentSetup has already read the environment and application path on the calling thread;
    // the worker gets a copy of the Setup.
    auto work = [setup] {
        WorkerLog log;
        // The true/false result is dropped; the caller gets only the log lines.
        registerWith(setup, log);
        return log;
    };
    co_return co_await ThreadUtils::run(std::move(work));
}

} // namespace DesktopEntry
