#pragma once
// The Linux platform client: other VPNs from the interfaces that are up,
// the default interface from the kernel's routing table.

#include "platform/client/vanta_client.h"

class LinuxClient : public VantaClient {
public:
    // The names of the other VPN interfaces that are up right now (tun*,
    // wg*, ppp*). Each is found in the interface list by the shared check,
    // so another VPN counts exactly when one of them is there.
    QStringList getOtherVpnList() const override;
    // The interface of the default route; throws when there is none.
    Task<QString> getDefaultInterfaceName() override;

    // Tests: read this file instead of /proc/net/route ("" = the real one).
    static void setRouteTableForTesting(const QString &path);
};
