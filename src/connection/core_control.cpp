/*
 * Picks and holds the single core controller and implements the channel and unavailable variants.
 * instance() creates the controller through init() on first use unless a test has installed one.
 * The channel variant turns each native answer into a boolean through channelBool, where any
 * std::exception becomes false plus an error log line. A failed start goes through
 * reportStartFailure, which logs, shows the "connectFail" toast and sets the state to unConnected.
 */
#include "connection/core_control.h"

#include "connection/linux/linux_core_control.h"
#include "connection/windows/windows_core_control.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "platform/channel_utils.h"
#include "platform/platform.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"

namespace {
std::unique_ptr<CoreControl> &slot()
{
    // A function-local static, so it exists from the first call on; setInstanceForTesting and init
    // both replace it.
    static std::unique_ptr<CoreControl> control;
    return control;
}

// A channel call answered with a boolean; a failed call answers false.
Task<bool> channelBool(QString method)
{
    try {
        const QVariant answer = co_await ChannelUtils::invokeMethod(method);
        co_return answer.toBool();
    } catch (const std::exception &e) {
        // Only std::exception is caught; the method name goes into the log line so failed calls
        // can be told apart.
        writeOperationLog(method + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    co_return false;
}
} // namespace

void CoreControl::init()
{
    switch (Platform::current()) {
    case PlatformKind::MacOS:
    case PlatformKind::IOS:
    case PlatformKind::Android:
        slot() = std::make_unique<ChannelCoreControl>();
        break;
    case PlatformKind::Windows:
        slot() = std::make_unique<WindowsCoreControl>();
        break;
    case PlatformKind::Linux:
        slot() = std::make_unique<LinuxCoreControl>();
        break;
    // Any other platform kind gets the controller whose start always fails.
    default:
        slot() = std::make_unique<UnavailableCoreControl>();
        break;
    }
}

CoreControl &CoreControl::instance()
{
    // A test instance set beforehand is kept, because init runs only while the slot is empty.
    if (!slot())
        init();
    return *slot();
}

void CoreControl::setInstanceForTesting(std::unique_ptr<CoreControl> control) { slot() = std::move(control); }

void CoreControl::reportStartFailure(const QString &why)
{
    writeOperationLog(QStringLiteral("startConnect failed: ") + why, LogLevel::error);
    ToastUtils::show(Messages::tr(QStringLiteral("connectFail")));
    GlobalState::instance().connectState = ConnectState::unConnected();
}

Task<void> ChannelCoreControl::startConnect()
{
    const bool started = co_await channelBool(QStringLiteral("startConnect"));
    // The connected state is set only on a true answer; false and a failed call both end as a
    // start failure.
    if (started)
        GlobalState::instance().connectState = ConnectState::connected();
    else
        reportStartFailure(QStringLiteral("native code did not start the core"));
}

Task<bool> ChannelCoreControl::closeConnect()
{
    writeOperationLog(QStringLiteral("closeConnect"));
    co_return co_await channelBool(QStringLiteral("closeConnect"));
}

Task<bool> ChannelCoreControl::updateConnect() { co_return co_await channelBool(QStringLiteral("updateConnect")); }

Task<void> UnavailableCoreControl::startConnect()
{
    reportStartFailure(QStringLiteral("no proxy core on this platform (") + Platform::osName() + QLatin1Char(')'));
    co_return;
}

Task<bool> UnavailableCoreControl::closeConnect()
{
    writeOperationLog(QStringLiteral("closeConnect"));
    co_return true; // nothing was started, so nothing is left running
}

// With no core there is nothing to reread, so this reports failure.
Task<bool> UnavailableCoreControl::updateConnect() { co_return false; }
