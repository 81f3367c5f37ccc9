#pragma once
#include "common/task.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <stdexcept>

enum class EnvironmentType { officialProduct };
QString environmentTypeText(EnvironmentType type); // "EnvironmentType.officialProduct"

class UnsupportedPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The build's environment record: service addresses and the client's identity.
struct Environment {
    EnvironmentType environmentType = EnvironmentType::officialProduct;
    QString appName;
    QString apiOrigin;
    QString webSocketUrl;
    QString signInPageUrl;
    // Origin serving the GeoIP database and its digest under "/download/".
    QString geoipOrigin;
    int logTapCount = 30;
    // Options of the analytics and crash-reporting service for the running
    // platform; throws UnsupportedPlatformError where there are none.
    std::function<QVariantMap()> analyticsOptions;
    QString urlScheme;
    QString websiteHost;
    QString supportEmail;
    QString legalNotice;

    // The record of this build, from its build settings.
    static Environment fromBuildSettings();
};

class AppConfig {
public:
    static AppConfig &instance();

    // First-stage platform initialisation; never fails to its caller.
    Task<void> init(Environment environment);

    const Environment &environment() const;
    bool hasEnvironment() const { return m_hasEnvironment; }

    static bool isOfficial();
    static bool isNotProduct();

    Task<void> initWindowManager();
    Task<void> _registerWindowsProtocol();
    // The registry command that opens a URL of the client's scheme: the quoted
    // executable path and the quoted URL.
    static QString urlProtocolCommand(const QString &executablePath);

    // Tests: take this record without running the platform steps.
    void setEnvironmentForTesting(Environment environment);

private:
    Environment m_environment;
    bool m_hasEnvironment = false;
};
