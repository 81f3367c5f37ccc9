#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the about screen: the version, the proxy-mode setting and whether
// its switch may be used now (only while no connection runs or starts).
class AboutState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString version READ versionText NOTIFY versionChanged)
    Q_PROPERTY(bool isUseProxy READ useProxy NOTIFY isUseProxyChanged)
    Q_PROPERTY(bool proxyRowShown READ proxyRowShown CONSTANT)
    Q_PROPERTY(bool proxySwitchEnabled READ proxySwitchEnabled NOTIFY proxySwitchEnabledChanged)
    // Linux desktops: the core runs without an adapter, so proxy mode is the only mode.
    Q_PROPERTY(bool proxyModeFixed READ proxyModeFixed CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString legalNotice READ legalNotice CONSTANT)

public:
    explicit AboutState(QObject *parent = nullptr);

    Observable<QString> version;
    Observable<bool> isUseProxy{false};

    QString versionText() const { return version(); }
    bool useProxy() const { return isUseProxy(); }
    bool proxyRowShown() const;
    bool proxySwitchEnabled() const;
    bool proxyModeFixed() const;
    QString appName() const;
    QString legalNotice() const;

signals:
    void versionChanged();
    void isUseProxyChanged();
    void proxySwitchEnabledChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
