// The first-stage start-up of the environment record: platform steps that
// run before the user interface exists. Kept apart from the record itself so
// that every layer can read the record without depending on these steps.

#include "app_config.h"

#include "config/path_constant.h"
#include "connection/core_control.h"
#include "platform/channel_utils.h"
#include "platform/client/client_manager.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "platform/windows/windows_system.h"
#include "tools/firebase_utils.h"
#include "tools/window_manager.h"

#include <QDir>

QString AppConfig::urlProtocolCommand(const QString &executablePath)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(executablePath) + QStringLiteral("\" \"%1\"");
}

Task<void> AppConfig::init(Environment environment)
{
    try {
        m_environment = std::move(environment);
        m_hasEnvironment = true;
        _registerWindowsProtocol().detach();
        co_await initWindowManager();
        ChannelUtils::init();
        PlatformNativeUtils::init();
        CoreControl::init();
        co_await PathConstant::init();
        ClientManager::init(PathConstant::rgeoipFilePath());
        co_await FirebaseUtils::init();
    } catch (...) {
        // A failing step ends the first stage silently; the client starts
        // with what was initialised before it.
    }
}

Task<void> AppConfig::_registerWindowsProtocol()
{
    if (!Platform::isWindows())
        co_return;
    auto &system = WindowsSystem::instance();
    const QString key = QStringLiteral("Software\\Classes\\") + m_environment.urlScheme;
    system.setRegistryString(RegistryHive::currentUser, key, QStringLiteral("URL Protocol"), QString());
    // Both parts quoted: an unquoted path with blanks would run another program.
    const QString command = urlProtocolCommand(system.executablePath());
    system.setRegistryString(RegistryHive::currentUser, key + QStringLiteral("\\shell\\open\\command"), QString(), command);
}

Task<void> AppConfig::initWindowManager()
{
    // Linux desktops get the same window as Windows and macOS.
    if (!Platform::isWindows() && !Platform::isMacOS() && !Platform::isLinux())
        co_return;
    WindowOptions options;
    options.size = QSize(375, 667);
    options.minimumSize = QSize(375, 667);
    options.center = true;
    options.title = m_environment.appName;
    options.titleBarHidden = Platform::isMacOS();
    WindowManager::instance().setOptions(options);
    co_return;
}
