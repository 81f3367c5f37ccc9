#pragma once
// Starting, stopping and reconfiguring the proxy core: one object per
// platform, chosen at start-up. These operations change the connection
// state, so they live with the connection engine; device facts stay with
// the platform bridge (platform/platform_native_utils).

#include "common/task.h"

#include <memory>

class CoreControl {
public:
    virtual ~CoreControl() = default;

    // Chooses the object of the running platform.
    static void init();
    static CoreControl &instance();
    static void setInstanceForTesting(std::unique_ptr<CoreControl> control);

    // Starts the core. The outcome arrives as a connection-state change:
    // connected, or unConnected with the toast "connectFail". Never throws.
    virtual Task<void> startConnect() = 0;
    // Stops the core; false (with a log line) when that failed. Never throws.
    virtual Task<bool> closeConnect() = 0;
    // Makes a running core reread its configuration file. Never throws.
    virtual Task<bool> updateConnect() = 0;

protected:
    // The one way a start ends badly: a log line, the toast, unConnected.
    static void reportStartFailure(const QString &why);
};

// macOS, iOS and Android: native code runs the core; asked over the channel.
class ChannelCoreControl : public CoreControl {
public:
    Task<void> startConnect() override;
    Task<bool> closeConnect() override;
    Task<bool> updateConnect() override;
};

// A platform without a core of ours: every start
// fails at once and cleanly; there is never anything to stop.
class UnavailableCoreControl : public CoreControl {
public:
    Task<void> startConnect() override;
    Task<bool> closeConnect() override;
    Task<bool> updateConnect() override;
};
