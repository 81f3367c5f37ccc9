#include "app_config.h"

#include "build_settings.h"
#include "config/path_constant.h"
#include "platform/channel_utils.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "platform/windows/windows_system.h"
#include "tools/device_utils.h"
#include "tools/firebase_utils.h"
#include "tools/window_manager.h"

#include <QDir>

QString environmentTypeText(EnvironmentType) { return QStringLiteral("EnvironmentType.officialProduct"); }

Environment Environment::fromBuildSettings()
{
    Environment env;
    env.environmentType = EnvironmentType::officialProduct;
    env.appName = QStringLiteral("Trevo");
    env.apiOrigin = QString::fromUtf8(build_settings::apiOrigin);
    env.webSocketUrl = QString::fromUtf8(build_settings::webSocketUrl);
    env.signInPageUrl = QString::fromUtf8(build_settings::signInPageUrl);
    env.logTapCount = 30;
    env.analyticsOptions = []() -> QVariantMap {
        // This build carries no analytics account for any platform.
        throw UnsupportedPlatformError("DefaultFirebaseOptions have not been configured for " +
                                       Platform::osName().toStdString());
    };
    env.urlScheme = QString::fromUtf8(build_settings::urlScheme);
    env.websiteHost = QString::fromUtf8(build_settings::websiteHost);
    env.supportEmail = QString::fromUtf8(build_settings::supportEmail);
    return env;
}

AppConfig &AppConfig::instance()
{
    static AppConfig config;
    return config;
}

const Environment &AppConfig::environment() const
{
    if (!m_hasEnvironment)
        throw std::logic_error("AppConfig.environment read before init");
    return m_environment;
}

bool AppConfig::isOfficial()
{
    return instance().environment().environmentType == EnvironmentType::officialProduct;
}
bool AppConfig::isNotProduct() { return !isOfficial(); }

void AppConfig::setEnvironmentForTesting(Environment environment)
{
    m_environment = std::move(environment);
    m_hasEnvironment = true;
}

Task<void> AppConfig::init(Environment environment)
{
    try {
        m_environment = std::move(environment);
        m_hasEnvironment = true;
        _registerWindowsProtocol(); // not waited for
        co_await initWindowManager();
        ChannelUtils::init();
        PlatformNativeUtils::init();
        co_await PathConstant::init();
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
    const QString command = QDir::toNativeSeparators(system.executablePath()) + QStringLiteral(" \"%1\"");
    system.setRegistryString(RegistryHive::currentUser, key + QStringLiteral("\\shell\\open\\command"), QString(), command);
}

Task<void> AppConfig::initWindowManager()
{
    // Linux desktops get the same window as Windows and macOS.
    if (!DeviceUtils::isPC() && !Platform::isLinux())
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
