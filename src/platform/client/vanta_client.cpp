/*
 * Gives the platform clients their answers. Each platform has a fixed list of VPN name fragments.
 * The default interface comes from the Windows network library on a worker thread, or from the
 * native side's channel reply on macOS. The base coroutine throws ClientUnimplemented, and a
 * subclass that does not override it inherits that behaviour.
 */
#include "platform/client/vanta_client.h"

#include "common/thread_utils.h"
#include "platform/channel_utils.h"
#include "platform/windows/windows_system.h"

#include <QVariantMap>

Task<QString> VantaClient::getDefaultInterfaceName()
{
    throw ClientUnimplemented("getDefaultInterfaceName unimplemented on this platform");
    // Never reached; the co_return is what makes this function a coroutine returning
    // Task<QString>.
    co_return QString();
}

QStringList WindowsClient::getOtherVpnList() const
{
    return {QStringLiteral("OpenVPN"), QStringLiteral("TAP-Windows"), QStringLiteral("Adapter V9"),
            QStringLiteral("Wintun"),  QStringLiteral("Vanta"),       QStringLiteral("Tunnel")};
}

Task<QString> WindowsClient::getDefaultInterfaceName()
{
    // The path is copied into the lambda, so the worker thread reads no member of this client.
    auto ask = [library = m_networkLibraryPath] { return WindowsSystem::instance().defaultInterfaceName(library); };
    const std::optional<QString> name = co_await ThreadUtils::run(std::move(ask));
    if (!name)
        throw std::runtime_error("get_default_interface failed (" + m_networkLibraryPath.toStdString() + ")");
    co_return *name;
}

QStringList MacClient::getOtherVpnList() const { return {QStringLiteral("tap"), QStringLiteral("tun"), QStringLiteral("ppp")}; }

Task<QString> MacClient::getDefaultInterfaceName()
{
    const QVariant answer = co_await ChannelUtils::invokeMethod(QStringLiteral("getNetworkInterface"));
    // A reply that is not a map, or that has no "interface" entry, gives an empty string rather
    // than an error.
    co_return answer.toMap().value(QStringLiteral("interface")).toString();
}

QStringList AndroidClient::getOtherVpnList() const
{
    return {QStringLiteral("tun"), QStringLiteral("ppp"), QStringLiteral("pptp")};
}

QStringList UnknownClient::getOtherVpnList() const
{
    throw ClientUnimplemented("getOtherVpnList unimplemented on this platform");
}
