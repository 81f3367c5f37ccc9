#pragma once
// The method channel "norvale" between the client and native code (macOS,
// iOS, Android). This build has no native side; tests install a fake one.

#include "common/task.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class ChannelNotImplemented : public std::runtime_error {
public:
    explicit ChannelNotImplemented(const QString &method)
        : std::runtime_error("MissingPluginException(No implementation found for method " + method.toStdString() +
                             " on channel norvale)")
    {
    }
};

class ChannelUtils {
public:
    static constexpr const char *channelName = "norvale";
    // Native side: answers a call or throws ChannelNotImplemented.
    using NativeSide = std::function<Task<QVariant>(QString method, QVariant arguments)>;

    // Calls native code and waits for its answer.
    static Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

    // Answers one kind of call that native code makes to the client; false
    // when the call was rejected. The layers that own the answers register
    // them at start-up ("nativeLog" goes to the operation log).
    using CallHandler = std::function<bool(const QVariant &arguments)>;
    static void setCallHandler(const QString &method, CallHandler handler);

    // Starts accepting the calls native code makes to the client.
    static void init();
    // A call from native code ("nativeLog", ...); false when it was rejected.
    static bool handleNativeCall(const QString &method, const QVariant &arguments);

    static void setNativeSide(NativeSide side);
    static bool hasNativeSide();
};
