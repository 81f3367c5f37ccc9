/*
 * Builds the environment record from compile-time build settings. The single AppConfig holds that
 * record, and its reads throw until a record has been set.
 */
#include "app_config.h"

#include "build_settings.h"
#include "platform/platform.h"

// The argument is ignored because EnvironmentType has a single value.
QString environmentTypeText(EnvironmentType) { return QStringLiteral("EnvironmentType.officialProduct"); }

Environment Environment::fromBuildSettings()
{
    Environment env;
    env.environmentType = EnvironmentType::officialProduct;
    env.appName = QStringLiteral("Trevo");
    env.apiOrigin = QString::fromUtf8(build_settings::apiOrigin);
    env.webSocketUrl = QString::fromUtf8(build_settings::webSocketUrl);
    env.signInPageUrl = QString::fromUtf8(build_settings::signInPageUrl);
    env.geoipOrigin = QString::fromUtf8(build_settings::geoipOrigin);
    env.logTapCount = 30;
    // Every call of this function throws, and the error names the running OS.
    env.analyticsOptions = []() -> QVariantMap {
        // This build carries no analytics account for any platform.
        throw UnsupportedPlatformError("DefaultFirebaseOptions have not been configured for " +
                                       Platform::osName().toStdString());
    };
    env.urlScheme = QString::fromUtf8(build_settings::urlScheme);
    env.websiteHost = QString::fromUtf8(build_settings::websiteHost);
    env.legalNotice = QString::fromUtf8(build_settings::legalNotice);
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
    // Reading before init or setEnvironmentForTesting throws a logic_error rather than returning
    // an empty record.
    if (!m_hasEnvironment)
        throw std::logic_error("AppConfig.environment read before init");
    return m_environment;
}

bool AppConfig::isOfficial()
{
    // Goes through environment(), so it also throws before a record is set.
    return instance().environment().environmentType == EnvironmentType::officialProduct;
}
// With only one EnvironmentType, this is false whenever an environment is set.
bool AppConfig::isNotProduct() { return !isOfficial(); }

void AppConfig::setEnvironmentForTesting(Environment environment)
{
    m_environment = std::move(environment);
    m_hasEnvironment = true;
}
