#pragma once
#include "common/task.h"

#include <QString>
#include <QVariantMap>

// Builds the usage events and hands them to FirebaseUtils. Callers never wait.
class EventUtils {
public:
    static Task<void> setAppLaunchEvent();
    static Task<void> setSignInEvent();
    static Task<void> setSignUpEvent();
    static Task<void> setSignOutEvent(QString email);
    static Task<void> setStartAccelerateEvent();
    static Task<void> setStopAccelerateEvent();
    static Task<void> setDeviceInfoEvent(QString ip, QString countryCode);
    static Task<void> setNetworkErrorEvent(QString url, QString parameters, QString response);
    static void setTestEvent(const QVariantMap &parameters);

    // "wifi", "mobile", "ethernet", "vpn", "bluetooth", "other" or "none".
    static QString networkConnectionKind();
};
