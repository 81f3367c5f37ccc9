/*
 * Tests of the start-up path: the first stage of AppConfig::init on the default platform, init
 * when every native channel call fails, the Windows URL-scheme registration, and MyAppPrepare's
 * build through to the main view. Before each test the fixture resets PathConstant so the config
 * directory is resolved afresh.
 */
#include "app.h"
#include "app_config.h"
#include "config/path_constant.h"
#include "platform/channel_utils.h"
#include "platform/platform.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/windows_system.h"
#include "support/test_support.h"
#include "tools/firebase_utils.h"
#include "tools/window_manager.h"

#include <QRegularExpression>

namespace {
class Startup : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        PathConstant::reset();
    }
};
} // namespace

TEST_F(Startup, FirstStageOnLinuxResolvesTheConfigDirectoryAndAbsorbsTheAnalyticsFailure)
{
    // On the default platform init resolves the config directory under the test's temporary XDG
    // folder.
    waitFor(AppConfig::instance().init(Environment::fromBuildSettings()));
    EXPECT_TRUE(PathConstant::configDirReady());
    EXPECT_EQ(PathConstant::configDirPath(), tempPath(QStringLiteral("xdg/trevo")));
    EXPECT_EQ(AppConfig::instance().environment().appName, QStringLiteral("Trevo"));
    EXPECT_TRUE(AppConfig::isOfficial());
    EXPECT_FALSE(AppConfig::isNotProduct());
    // No analytics options exist for this build: set-up raised, nothing was switched on.
    EXPECT_FALSE(FirebaseUtils::crashReportingEnabled());
    ASSERT_TRUE(WindowManager::instance().options().has_value());
    // The window options are requested during init, with the minimum equal to the size, both 375 ×
    // 667.
    EXPECT_EQ(WindowManager::instance().options()->size, QSize(375, 667));
    EXPECT_EQ(WindowManager::instance().options()->minimumSize, QSize(375, 667));
    EXPECT_EQ(WindowManager::instance().options()->title, QStringLiteral("Trevo"));
}

TEST_F(Startup, AFailingPlatformStepLeavesTheLaterStepsUndone)
{
    Platform::setCurrent(PlatformKind::MacOS);
    // Every native channel call throws; the co_return is there only to make the lambda a
    // coroutine.
    ChannelUtils::setNativeSide([](QString method, QVariant) -> Task<QVariant> {
        throw ChannelNotImplemented(method);
        co_return QVariant();
    });
    waitFor(AppConfig::instance().init(Environment::fromBuildSettings())); // does not throw
    // The failing step stops init before the config directory is set, while init itself still
    // completes.
    EXPECT_FALSE(PathConstant::configDirReady());
    // The native side is cleared so the throwing handler does not stay installed past this test.
    ChannelUtils::setNativeSide({});
}

namespace {
// The usual install folder has a blank in its path.
class InstalledUnderProgramFiles : public win32::SimulatedApi {
public:
    // The blank in the install path must survive into the quoted command line.
    std::wstring executablePath() override { return LR"(C:\Program Files\Trevo\trevo.exe)"; }
};
} // namespace

TEST_F(Startup, WindowsRegistersTheUrlSchemeForTheRunningExecutable)
{
    Platform::setCurrent(PlatformKind::Windows);
    // The simulated Win32 API stands behind WindowsSystem, so the registry reads below see what
    // registration wrote.
    WindowsSystem::setInstance(std::make_unique<WindowsSystem>(std::make_unique<InstalledUnderProgramFiles>()));
    WindowsSystem *registry = &WindowsSystem::instance();

    AppConfig::instance().setEnvironmentForTesting(Environment::fromBuildSettings());
    // Two runs check that writing the same keys again leaves the same values.
    for (int run = 0; run < 2; ++run) // every start writes the same values again
        waitFor(AppConfig::instance()._registerWindowsProtocol());

    const QString key = QStringLiteral("Software\\Classes\\trevoofficial");
    // URL Protocol must exist with an empty value; the open command quotes both the executable
    // path and the %1 argument.
    EXPECT_EQ(registry->registryString(RegistryHive::currentUser, key, QStringLiteral("URL Protocol")), QString());
    EXPECT_EQ(registry->registryString(RegistryHive::currentUser, key + QStringLiteral("\\shell\\open\\command"), QString()),
              QStringLiteral(R"("C:\Program Files\Trevo\trevo.exe" "%1")"));
    // The registry instance is cleared before the fixture ends.
    WindowsSystem::setInstance(nullptr);
}

TEST_F(Startup, BeforeInitWritesItsEntriesAndShowsTheMainView)
{
    // The config directory is set directly, so build() need not resolve it.
    PathConstant::initWith(tempPath(QStringLiteral("xdg/trevo")));
    MyAppPrepare &app = MyAppPrepare::instance();
    EXPECT_FALSE(app.ready());
    app.build();
    ASSERT_TRUE(spinUntil([&] { return app.ready(); }));

    // The operation log must hold exactly three entries, each followed by a blank line: the start
    // entry with a timestamp to milliseconds or microseconds, the end of beforeInit, and the main
    // view shown.
    const QRegularExpression expected(QStringLiteral(
        R"(^\S+ INFO 初始化开始----\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?\n\n\S+ INFO beforeInit end\n\n\S+ INFO show main view\n\n$)"));
    EXPECT_TRUE(expected.match(operationLogText()).hasMatch()) << operationLogText().toStdString();
}
