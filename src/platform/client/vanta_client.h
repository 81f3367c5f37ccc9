#pragma once
// The platform clients answer two network questions for the connection
// engine: which interface names betray other VPN software, and which
// interface is the default one. One subclass per platform.

#include "common/task.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

class ClientUnimplemented : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VantaClient {
public:
    virtual ~VantaClient() = default;

    // Texts whose presence in an interface name means another VPN is up.
    virtual QStringList getOtherVpnList() const = 0;
    virtual Task<QString> getDefaultInterfaceName();
};

class WindowsClient : public VantaClient {
public:
    explicit WindowsClient(QString networkLibraryPath) : m_networkLibraryPath(std::move(networkLibraryPath)) {}
    QStringList getOtherVpnList() const override;
    // From the shipped network library (by its full path), off the UI
    // thread; throws when the library or its export is missing.
    Task<QString> getDefaultInterfaceName() override;

private:
    QString m_networkLibraryPath;
};

class MacClient : public VantaClient {
public:
    QStringList getOtherVpnList() const override;
    // Native code's "getNetworkInterface" answer, its "interface" entry.
    Task<QString> getDefaultInterfaceName() override;
};

class AndroidClient : public VantaClient {
public:
    QStringList getOtherVpnList() const override;
};

// iOS has no list of its own; it shares the Android one, whose entries
// ("tun", "ppp", "pptp") are the kinds of tunnel an iPhone can also run.
class IosClient : public AndroidClient {};

// Platforms without a client: both questions fail.
class UnknownClient : public VantaClient {
public:
    QStringList getOtherVpnList() const override;
};
