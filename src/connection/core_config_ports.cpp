#include "connection/connect_utils.h"
#include "platform/platform.h"
#include "tools/device_utils.h"
#include "tools/network_utils.h"

namespace {
int oneFreePort(const QList<int> &avoid = {})
{
    // A few draws more than asked, so a port equal to one already chosen can
    // be skipped and the pair still holds two different ports.
    for (int port : NetworkUtils::getAvailablePorts(int(avoid.size()) + 1)) {
        if (!avoid.contains(port))
            return port;
    }
    throw ConfigBuildError("no free local port");
}

// 0 means the service asked for no socks listener; it is kept as sent.
bool socksPortUsable(int socksPort) { return socksPort == 0 || NetworkUtils::checkPortEnable(socksPort); }
} // namespace

std::pair<int, int> ConnectUtils::getPorts(int defaultPort, int socksPort)
{
    // Only the Android core listens among other apps' servers, so only there
    // is a taken port moved; elsewhere the service's ports are used as sent.
    if (!Platform::isAndroid())
        return {defaultPort, socksPort};
    const bool defaultFree = NetworkUtils::checkPortEnable(defaultPort);
    // One port cannot serve both listeners.
    const bool socksFree = socksPort != defaultPort && socksPortUsable(socksPort);
    if (defaultFree)
        return {defaultPort, socksFree ? socksPort : oneFreePort({defaultPort})};
    if (socksFree)
        return {oneFreePort({socksPort}), socksPort};
    const int first = oneFreePort();
    return {first, oneFreePort({first})};
}

int ConnectUtils::getSocksPort(int socksPort)
{
    if (!Platform::isAndroid() || socksPortUsable(socksPort))
        return socksPort;
    return oneFreePort();
}

Task<int> ConnectUtils::_buffer()
{
    if (!Platform::isIOS())
        co_return 65535;
    const bool onMac = co_await DeviceUtils::isIosOnMac();
    if (onMac)
        co_return 65535;
    // The iOS network extension has a small memory limit; iOS 15 raised it.
    const bool ios15 = co_await DeviceUtils::isIos15();
    co_return ios15 ? 16384 : 4096;
}
