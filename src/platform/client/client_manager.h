#pragma once
#include "platform/client/vanta_client.h"

#include <QList>
#include <memory>

class ClientFactory {
public:
    // The client of the running platform; UnknownClient where there is none.
    static std::unique_ptr<VantaClient> createClient();
};

// The process's one platform client, chosen at start-up.
class ClientManager {
public:
    static void init();
    // The chosen client (an UnknownClient before init).
    static VantaClient &client();
};
