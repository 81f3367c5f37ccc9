// The Windows update on the simulated system: the download with progress, its
// check against the published digest, and the hand-over to an updater script
// installed under a folder with a blank in its path; every failure ends
// without starting anything unverified.

#include "app_config.h"
#include "global/global_state.h"
#include "network/dio_manager.h"
#include "network/file_download.h"
#include "page/update_download/update_download_dialog_logic.h"
#include "page/update_download/version_check.h"
#include "platform/platform.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/windows_system.h"
#include "sandbox_updates.h"
#include "support/service_fixture.h"
#include "tools/app_utils.h"
#include "platform/linux_device_facts.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/toast_utils.h"
#include "tools/update_handover.h"
#include "tools/update_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {
// Builds 4 MiB from a fixed seed, so every call returns the same bytes. This lets the downloaded
// file be compared with a freshly built copy.
QByteArray archiveBytes()
{
    QByteArray bytes(4 * 1024 * 1024, '\0');
    quint32 seed = 12345;
    for (char &byte : bytes) {
        // Each step advances the seed and keeps its top eight bits as the byte.
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs on Windows over a simulated Win32 API, with an install folder whose path contains a blank
// and an updater that is a shell script.
class WindowsUpdateTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // Device facts an earlier case of this binary may have cached or pointed elsewhere.
        DeviceUtils::resetCacheForTesting();
        LinuxDeviceFacts::setRootForTesting({});
        UpdateUtils::resetForTesting();
        GlobalState::instance().init();
        ASSERT_TRUE(signIn());
        ToastUtils::instance().resetForTesting();

        Platform::setCurrent(PlatformKind::Windows);
        // The simulated API is owned by the WindowsSystem. m_api keeps a raw pointer to read the
        // start journal and to end child processes in TearDown.
        auto api = std::make_unique<win32::SimulatedApi>();
        m_api = api.get();
        WindowsSystem::setInstance(std::make_unique<WindowsSystem>(std::move(api)));
        // "Program Files" puts a blank in the install path, which the argument and quoting checks
        // depend on.
        m_install = tempPath(QStringLiteral("Program Files/Trevo"));
        QDir().mkpath(m_install);
        UpdatePaths::setInstallDirectoryForTesting(m_install);
        // Every case starts with a runnable updater; cases that need something else reinstall or
        // remove it.
        installUpdater(true);

        AppUtils::setCloseHandlerForTesting([this] { ++m_closes; });
        HttpClient &download = DioManager::instance().downloadClient();
        // Saves the download client's three timeouts, which one test shortens, so TearDown can
        // restore them.
        m_timeouts = {download.connectTimeout, download.sendTimeout, download.receiveTimeout};
    }
    void TearDown() override
    {
        // Ends any process the simulated API started, such as the updater script, before the rest
        // is undone.
        m_api->terminateAllChildren();
        HttpClient &download = DioManager::instance().downloadClient();
        download.connectTimeout = m_timeouts[0];
        download.sendTimeout = m_timeouts[1];
        download.receiveTimeout = m_timeouts[2];
        AppUtils::setCloseHandlerForTesting({});
        UpdateUtils::resetForTesting();
        ServiceTest::TearDown();
    }

    UpdatePaths paths() const { return UpdatePaths::of(m_install); }
    // The file where the updater script writes what it received, kept outside the install folder.
    QString argumentsFile() const { return tempPath(QStringLiteral("updater-arguments.txt")); }

    // The updater: a script that records how many arguments it got and each of them.
    void installUpdater(bool withProgram)
    {
        // Always starts from an empty update folder. With withProgram false, the folder is left
        // without the program.
        QDir(paths().updatePath).removeRecursively();
        QDir().mkpath(paths().updatePath);
        if (!withProgram)
            return;
        const QString program = QDir(paths().updatePath).filePath(QStringLiteral("TrevoUpdate.exe"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes the argument count, then each argument on its own line, into a .part file and
        // renames it. The arguments file therefore appears only when complete and is never read
        // half written.
        script.write("#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } > '" + argumentsFile().toUtf8() +
                     ".part' && mv '" + argumentsFile().toUtf8() + ".part' '" + argumentsFile().toUtf8() + "'\n");
        script.close();
        // Marked executable for its owner so it can be run.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    }

    void publish(SandboxRelease::Fault fault, bool forced)
    {
        SandboxRelease release;
        release.versionName = QStringLiteral("2.0.0");
        // An empty minimum for an optional update; 1.5.0 for a forced one.
        release.minVersionCode = forced ? QStringLiteral("1.5.0") : QString();
        release.archive = archiveBytes();
        release.fault = fault;
        publishRelease(server.state(), release);
    }

    // Runs the manual check and accepts the offered update.
    void acceptUpdate()
    {
        waitFor(VersionCheck::manualCheck());
        ASSERT_EQ(DialogUtils::instance().overlayCount(), 1);
        // A forced update shows an info dialog accepted with ok, and an optional one a confirm
        // dialog accepted with confirm.
        const bool forced = DialogUtils::instance().topKind() == DialogUtils::Kind::info;
        DialogUtils::instance().press(DialogUtils::instance().topId(), forced ? QStringLiteral("ok") : QStringLiteral("confirm"));
    }

    UpdateDownloadDialogState *downloadState()
    {
        // Returns null unless the download dialog is the top overlay, which lets callers wait for
        // the download to begin.
        if (DialogUtils::instance().topComponentUrl() != UpdateDownloadDialogLogic::component)
            return nullptr;
        QObject *state = DialogUtils::instance().topComponentProperties().value(QStringLiteral("screenState")).value<QObject *>();
        return qobject_cast<UpdateDownloadDialogState *>(state);
    }

    std::vector<win32::ProcessStart> starts() const { return m_api->startJournal(); }

    win32::SimulatedApi *m_api = nullptr;
    QString m_install;
    int m_closes = 0;
    std::array<int, 3> m_timeouts{};
};
} // namespace

TEST_F(WindowsUpdateTest, VerifiedArchiveIsHandedToTheUpdaterWithItsTwoArguments)
{
    // A leftover in the backup folder that the update is expected to remove.
    QDir().mkpath(paths().updateBackupPath + QStringLiteral("/stale"));
    publish(SandboxRelease::Fault::none, false);

    acceptUpdate();
    ASSERT_TRUE(spinUntil([&] { return downloadState() != nullptr; }, 5000));
    UpdateDownloadDialogState *state = downloadState();
    // The download dialog cannot be dismissed by back or by clicking outside it.
    EXPECT_FALSE(DialogUtils::instance().topBackDismiss());
    EXPECT_FALSE(DialogUtils::instance().topClickMaskDismiss());
    QList<double> progress;
    // Records every progress value while the subscription is held.
    const Subscription watching = state->progress.listen([&](double value) { progress << value; });

    // Allows up to 30 s for the client to close after the hand-over; on failure the toasts are
    // printed.
    ASSERT_TRUE(spinUntil([&] { return m_closes > 0; }, 30000)) << toasts().join(QLatin1Char('|')).toStdString();
    // The script writes its output on its own, so that output is waited for separately.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(argumentsFile()); }, 5000));

    // Two arguments: the archive's folder and the archive itself, each with its blank intact.
    EXPECT_EQ(readFile(argumentsFile()), "2\n" + paths().zipDirPath.toUtf8() + "\n" + paths().zipPath.toUtf8() + "\n");
    EXPECT_TRUE(m_install.contains(QLatin1Char(' ')));
    EXPECT_EQ(readFile(paths().zipPath), archiveBytes());
    EXPECT_FALSE(QFileInfo::exists(paths().updatePath));
    EXPECT_TRUE(QFileInfo::exists(paths().updateExePath));
    EXPECT_FALSE(QFileInfo::exists(paths().updateBackupPath + QStringLiteral("/stale")));

    const auto journal = starts();
    // Exactly one process start: the updater, not hidden, with each argument quoted by
    // quoteArgument and joined by single spaces.
    ASSERT_EQ(journal.size(), 1u);
    const win32::ProcessStart &start = journal.front();
    EXPECT_EQ(QString::fromStdWString(start.applicationPath), paths().updateExePath);
    EXPECT_FALSE(start.hidden);
    EXPECT_EQ(start.commandLine, win32::quoteArgument(paths().updateExePath.toStdWString()) + L" " +
                                     win32::quoteArgument(paths().zipDirPath.toStdWString()) + L" " +
                                     win32::quoteArgument(paths().zipPath.toStdWString()));

    // Rising to the whole. How many steps lie between depends on how the
    // loopback delivers the 4 MB; at least one value comes before the end.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    QList<double> steps = progress;
    // Removes repeated consecutive values, so the count is of distinct steps.
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    EXPECT_GE(steps.size(), 2) << steps.size();
    EXPECT_LT(steps.front(), 1.0);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_FALSE(state->isIndeterminate());
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(WindowsUpdateTest, FailuresStartNothingUnverified)
{
    using Fault = SandboxRelease::Fault;
    // The update folder holds the program, is missing, or exists without the program.
    enum class Updater { present, missing, withoutProgram };
    const struct {
        const char *why;
        Fault fault;
        bool forced;
        Updater updater;
        const char *toast; // null: the updater-missing message instead
        // Whether the downloaded archive should still exist after the failure. Only the two
        // updater cases keep it, because their download succeeded.
        bool archiveKept;
    } cases[] = {
        {"wrong digest", Fault::wrongDigest, false, Updater::present, "Download error", false},
        {"empty digest", Fault::emptyDigest, false, Updater::present, "Download error", false},
        {"stalled transfer", Fault::stall, true, Updater::present, "Timeout", false},
        {"connection closed early", Fault::earlyClose, false, Updater::present, "Download error", false},
        {"HTML error page", Fault::html404, true, Updater::present, "Download error", false},
        {"no updater", Fault::none, true, Updater::missing, nullptr, true},
        {"updater folder without its program", Fault::none, false, Updater::withoutProgram, "Update error", true},
    };
    HttpClient &download = DioManager::instance().downloadClient();
    // Shortens all three timeouts to 1500 ms so the stalled transfer times out within the wait
    // below; TearDown restores them.
    download.connectTimeout = download.sendTimeout = download.receiveTimeout = 1500;

    for (const auto &c : cases) {
        UpdateUtils::resetForTesting();
        // The install folder is set again after the update state reset.
        UpdatePaths::setInstallDirectoryForTesting(m_install);
        ToastUtils::instance().resetForTesting();
        m_closes = 0;
        // Removes the previous case's archive so archiveKept reflects only this case.
        QFile::remove(paths().zipPath);
        if (c.updater == Updater::missing)
            QDir(paths().updatePath).removeRecursively();
        else
            installUpdater(c.updater == Updater::present);
        publish(c.fault, c.forced);

        acceptUpdate();
        // Stops waiting when the flow has ended or when a second overlay, the warning above the
        // download dialog, appears. The 20 s limit covers the stalled transfer.
        ASSERT_TRUE(spinUntil([&] { return !UpdateUtils::isFlowActive() || DialogUtils::instance().overlayCount() > 1; }, 20000))
            << c.why;
        if (c.toast) {
            EXPECT_EQ(toasts(), QStringList{QString::fromLatin1(c.toast)}) << c.why;
            EXPECT_EQ(DialogUtils::instance().overlayCount(), 0) << c.why;
        } else {
            // With the updater missing, a warning dialog replaces the toast. Pressing ok closes it
            // together with the download dialog and ends the flow.
            EXPECT_EQ(DialogUtils::instance().topTitle(), QStringLiteral("Warn")) << c.why;
            EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("Updater does not exist")) << c.why;
            DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("ok"));
            EXPECT_EQ(DialogUtils::instance().overlayCount(), 0) << c.why; // the download dialog went with it
            EXPECT_FALSE(UpdateUtils::isFlowActive()) << c.why;
        }
        // Only a forced update whose transfer failed ends the client.
        EXPECT_EQ(m_closes, c.forced && c.toast ? 1 : 0) << c.why;
        // After any failure, no backup folder or updater output exists. The archive folder holds
        // new_version.zip only when the archive is kept. Hidden files are listed too, so a hidden
        // leftover would also fail the check.
        EXPECT_EQ(QFileInfo::exists(paths().zipPath), c.archiveKept) << c.why;
        EXPECT_EQ(QFileInfo::exists(paths().updatePath), c.updater != Updater::missing) << c.why;
        EXPECT_FALSE(QFileInfo::exists(paths().updateBackupPath)) << c.why;
        EXPECT_FALSE(QFileInfo::exists(argumentsFile())) << c.why;
        EXPECT_EQ(QDir(paths().zipDirPath).entryList(QDir::Files | QDir::Hidden),
                  c.archiveKept ? QStringList{QStringLiteral("new_version.zip")} : QStringList())
            << c.why;
    }
    // The program-less updater folder is the only start ever tried, and it failed.
    const auto journal = starts();
    // Across all cases, only the folder without its program reached a process start.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(QString::fromStdWString(journal.front().applicationPath), paths().updateExePath);
}

TEST_F(WindowsUpdateTest, DeleteUpdateBackupRemovesTheEarlierUpdatersCopy)
{
    // A nested backup tree plus an empty file at the updater program's path.
    QDir().mkpath(paths().updateBackupPath + QStringLiteral("/nested/deeper"));
    QFile file(paths().updateExePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Removes the backup tree with all its nested folders and leaves the update folder in place.
    waitFor(UpdateUtils::deleteUpdateBackup());
    EXPECT_FALSE(QFileInfo::exists(paths().updateBackupPath));
    EXPECT_TRUE(QFileInfo::exists(paths().updatePath));
    waitFor(UpdateUtils::deleteUpdateBackup()); // nothing there: nothing to do
    EXPECT_FALSE(QFileInfo::exists(paths().updateBackupPath));
}

TEST(UpdateDownloadAddress, HttpsOrALoopbackStandIn)
{
    // An https download is allowed for an https origin. Plain http is allowed only when both the
    // origin and the download address are loopback hosts, on any port. Other hosts and schemes are
    // refused.
    const struct {
        const char *origin;
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://api.trevo.example", "https://cdn.trevo.example/trevo.zip", true},
        {"https://api.trevo.example", "http://cdn.trevo.example/trevo.zip", false},
        {"https://api.trevo.example", "http://127.0.0.1:8787/download/update/x.zip", false},
        {"http://127.0.0.1:8787", "http://127.0.0.1:9999/download/update/x.zip", true},
        {"http://localhost:8787", "http://[::1]:9999/x.zip", true},
        {"http://127.0.0.1:8787", "http://cdn.trevo.example/trevo.zip", false},
        {"http://192.168.1.5:8787", "http://192.168.1.5:8787/x.zip", false},
        {"http://127.0.0.1:8787", "ftp://127.0.0.1/x.zip", false},
        {"http://127.0.0.1:8787", "file:///tmp/x.zip", false},
    };
    // Saves the current environment, or the build's when none is set, to restore after the cases.
    const Environment before =
        AppConfig::instance().hasEnvironment() ? AppConfig::instance().environment() : Environment::fromBuildSettings();
    for (const auto &c : cases) {
        Environment env = Environment::fromBuildSettings();
        env.apiOrigin = QString::fromLatin1(c.origin);
        // Only apiOrigin differs from the build settings in each case.
        AppConfig::instance().setEnvironmentForTesting(env);
        EXPECT_EQ(FileDownload::isAllowedAddress(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.origin << " " << c.url;
    }
    // Restores the environment saved before the loop.
    AppConfig::instance().setEnvironmentForTesting(before);
}
