#pragma once
#include "platform/client/vanta_client.h"

#include <QList>
#include <memory>

class ClientFactory {
public:
    // The client of the running platform; UnknownClient where there is none.
    // `windowsNetworkLibrary`: full path of the shipped network library that
    // tells the Windows client the default interface.
    static std::unique_ptr<VantaClient> createClient(const QString &windowsNetworkLibrary = {});
};

// The process's one platform client, chosen at start-up.
class ClientManager {
public:
    static void init(const QString &windowsNetworkLibrary = {});
    // The chosen client (an UnknownClient before init).
    static VantaClient &client();
};
