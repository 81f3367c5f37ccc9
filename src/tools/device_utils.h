/*
 * Splits device facts into immediate answers and Task-returning ones that may wait on native code;
 * the private systemVersion is the shared, cached source behind the OS, platform version, client
 * version and iOS 15 answers.
 */
#pragma once
#include "common/task.h"

#include <QString>

// Facts about this device that the service wants to know.
class DeviceUtils {
public:
    static bool isPC();
    static bool isPhone();
    static QString getDevicePlatform();
    static QString getDeviceType();

    static Task<QString> getDeviceId();
    static Task<QString> getDeviceOs();
    static Task<QString> getDeviceName();
    static Task<QString> getDeviceBrand();
    static Task<QString> getDevicePlatformVersion();
    static Task<QString> getClientVersion();
    static Task<bool> isIos15();
    static Task<bool> isIosOnMac();

    static QString versionName();
    static int versionCode();

    static void resetCacheForTesting();

private:
    static Task<QString> systemVersion();
};
