// The Linux desktop entry of a development build: the user's
// trevo-dev.desktop launching this executable for the client's URL scheme,
// and xdg-mime making it the default handler, with a stand-in xdg-mime that
// records its calls.

#include "platform/linux/desktop_entry.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// SetUp points every path into the case's temporary folder, with a space in the executable's path,
// and installs an xdg-mime script that exits with 0.
class DesktopEntryTest : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        setup.executable = tempPath(QStringLiteral("build dir/src/trevo"));
        setup.scheme = QStringLiteral("trevoofficial");
        setup.dataHome = tempPath(QStringLiteral("data"));
        setup.xdgMime = tempPath(QStringLiteral("bin/xdg-mime"));
        writeXdgMime(0);
    }

    // A stand-in xdg-mime: records its arguments, answers "query" from
    // what "default" stored, and ends with `exitCode`.
    void writeXdgMime(int exitCode)
    {
        QDir().mkpath(tempPath(QStringLiteral("bin")));
        QFile script(setup.xdgMime);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$*\" >> '%1'\n"
                                    "[ \"$1\" = query ] && cat '%2' 2>/dev/null\n"
                                    "[ \"$1\" = default ] && echo \"$2\" > '%2'\n"
                                    "[ %3 -ne 0 ] && echo 'no mimeapps.list' >&2\n"
                                    "exit %3\n")
                         .arg(callsFile(), tempPath(QStringLiteral("handler")))
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        QFile::setPermissions(setup.xdgMime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString callsFile() const { return tempPath(QStringLiteral("xdg-mime-calls")); }
    // One recorded call per line, for example "query default x-scheme-handler/trevoofficial". A
    // missing file means no calls.
    QStringList calls() const
    {
        QFile file(callsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString entryPath() const { return setup.dataHome + QStringLiteral("/applications/trevo-dev.desktop"); }
    QString entryText() const
    {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    DesktopEntry::Setup setup;
};

} // namespace

TEST_F(DesktopEntryTest, WritesTheUsersEntryAndMakesItTheHandlerOnce)
{
    WorkerLog log;
    // On the first run there is neither an entry nor a stored handler, so the entry is written,
    // the query finds nothing and a default call follows.
    EXPECT_TRUE(DesktopEntry::registerWith(setup, log));
    EXPECT_EQ(entryText(), QStringLiteral("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Trevo (development build)\n"
                                          "Comment=Takes the browser sign-in back to this build of Trevo\n"
                                          "Exec=\"%1\" %u\n"
                                          "Icon=trevo\n"
                                          "Terminal=false\n"
                                          "NoDisplay=true\n"
                                          "MimeType=x-scheme-handler/trevoofficial;\n")
                               .arg(setup.executable));
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("query default x-scheme-handler/trevoofficial"),
                                    QStringLiteral("default trevo-dev.desktop x-scheme-handler/trevoofficial")}));

    // Only checked when desktop-file-validate is installed; without it this part is skipped.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess validate;
        validate.start(validator, {entryPath()});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }

    // The next start finds everything in place: no write, no change of the handler.
    const QDateTime written = QFileInfo(entryPath()).lastModified();
    WorkerLog again;
    EXPECT_TRUE(DesktopEntry::registerWith(setup, again));
    EXPECT_EQ(QFileInfo(entryPath()).lastModified(), written);
    // Three calls in total: the second run only queried, and the script answered with the handler
    // stored by the first run's default call.
    EXPECT_EQ(calls().size(), 3);
    EXPECT_EQ(calls().last(), QStringLiteral("query default x-scheme-handler/trevoofficial"));
    EXPECT_TRUE(again.lines.isEmpty()) << again.lines.join(QLatin1Char('\n')).toStdString();

    // A build that moved writes its new place.
    setup.executable = tempPath(QStringLiteral("elsewhere/trevo"));
    WorkerLog moved;
    EXPECT_TRUE(DesktopEntry::registerWith(setup, moved));
    EXPECT_TRUE(entryText().contains(QStringLiteral("Exec=\"%1\" %u\n").arg(setup.executable)));
}

TEST_F(DesktopEntryTest, AMissingOrFailingXdgMimeIsLoggedAndTheEntryStays)
{
    // An empty xdgMime means no tool. Registration fails, but the entry is written and stays.
    setup.xdgMime.clear();
    WorkerLog absent;
    EXPECT_FALSE(DesktopEntry::registerWith(setup, absent));
    EXPECT_TRUE(QFile::exists(entryPath()));
    EXPECT_TRUE(absent.lines.join(QLatin1Char('\n')).contains(QStringLiteral("xdg-mime not found")));

    setup.xdgMime = tempPath(QStringLiteral("bin/xdg-mime"));
    // The script exits with 3 and writes "no mimeapps.list" to stderr, and the logged line carries
    // both.
    writeXdgMime(3);
    WorkerLog failing;
    EXPECT_FALSE(DesktopEntry::registerWith(setup, failing));
    const QString text = failing.lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("ended with 3: no mimeapps.list"))) << text.toStdString();

    // An entry that cannot be written (a file where its folder belongs).
    setup.dataHome = tempPath(QStringLiteral("blocked"));
    QFile blocker(setup.dataHome);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WorkerLog unwritable;
    EXPECT_FALSE(DesktopEntry::registerWith(setup, unwritable));
    EXPECT_TRUE(unwritable.lines.join(QLatin1Char('\n')).contains(QStringLiteral("cannot write")));
}

// The executable sits in prefix/bin next to prefix/share/applications/trevo.desktop. That counts
// as success with no per-user entry and no xdg-mime call.
TEST_F(DesktopEntryTest, AnInstallationWithItsOwnEntryRegistersNothing)
{
    const QString prefix = tempPath(QStringLiteral("usr"));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/applications")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    QFile entry(prefix + QStringLiteral("/share/applications/trevo.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    setup.executable = prefix + QStringLiteral("/bin/trevo");
    WorkerLog log;
    EXPECT_TRUE(DesktopEntry::registerWith(setup, log));
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DesktopEntryTest, ExecQuotesEveryPathSoItReadsBackWhole)
{
    struct Case {
        const char *path;
        const char *exec;
    };
    // Trace of the cases: the path is wrapped in double quotes, and spaces and apostrophes stay as
    // they are. Each double quote, dollar sign and backquote gets two backslashes in front, a
    // backslash becomes four, and a percent sign becomes two.
    const Case cases[] = {
        {"/opt/trevo/trevo", R"("/opt/trevo/trevo")"},
        {"/home/a b/trevo", R"("/home/a b/trevo")"},
        {"/x/it's/trevo", R"("/x/it's/trevo")"},
        {"/x/\"q\"/trevo", R"("/x/\\"q\\"/trevo")"},
        {"/x/$HOME/`id`/trevo", R"("/x/\\$HOME/\\`id\\`/trevo")"},
        {"/x/back\\slash/trevo", R"("/x/back\\\\slash/trevo")"},
        {"/x/100%/trevo", R"("/x/100%%/trevo")"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopEntry::execArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

TEST_F(DesktopEntryTest, TheStartUpStepReadsXdgDataHomeAndNeverFails)
{
    // XDG_DATA_HOME and PATH are saved, whether set or not, and put back right after the call,
    // before any check runs.
    const std::optional<QByteArray> savedData =
        qEnvironmentVariableIsSet("XDG_DATA_HOME") ? std::optional(qgetenv("XDG_DATA_HOME")) : std::nullopt;
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("XDG_DATA_HOME", setup.dataHome.toUtf8());
    qputenv("PATH", tempPath(QStringLiteral("empty-bin")).toUtf8()); // no xdg-mime on it
    // registerSchemeHandler takes the executable and the data folder from the process itself and
    // returns its log instead of a failure.
    const WorkerLog log = waitFor(DesktopEntry::registerSchemeHandler(QStringLiteral("trevoofficial")));
    if (savedData)
        qputenv("XDG_DATA_HOME", *savedData);
    else
        qunsetenv("XDG_DATA_HOME");
    qputenv("PATH", savedPath);

    // execArgument already adds the surrounding quotes, so this pattern has none of its own.
    EXPECT_TRUE(entryText().contains(
        QStringLiteral("Exec=%1 %u\n").arg(DesktopEntry::execArgument(QCoreApplication::applicationFilePath()))));
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("xdg-mime not found"))) << log.lines.join(QLatin1Char('\n')).toStdString();
}
