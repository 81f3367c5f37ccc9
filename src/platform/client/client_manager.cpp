/*
 * Keeps one platform client for the whole process in a function-local static slot. init replaces
 * it with the factory's choice for the running platform. client() returns whatever is there, and
 * fills an empty slot with an UnknownClient, so a caller before init gets a client whose questions
 * fail instead of a null.
 */
#include "platform/client/client_manager.h"

#include "platform/linux/linux_client.h"
#include "platform/platform.h"


namespace {
std::unique_ptr<VantaClient> &slot()
{
    static std::unique_ptr<VantaClient> client;
    return client;
}
} // namespace

std::unique_ptr<VantaClient> ClientFactory::createClient(const QString &windowsNetworkLibrary)
{
    switch (Platform::current()) {
    case PlatformKind::Android: return std::make_unique<AndroidClient>();
    case PlatformKind::IOS: return std::make_unique<IosClient>();
    case PlatformKind::MacOS: return std::make_unique<MacClient>();
    case PlatformKind::Windows: return std::make_unique<WindowsClient>(windowsNetworkLibrary);
    case PlatformKind::Linux: return std::make_unique<LinuxClient>();
    // Other falls out of the switch to the UnknownClient below.
    case PlatformKind::Other: break;
    }
    return std::make_unique<UnknownClient>();
}

void ClientManager::init(const QString &windowsNetworkLibrary)
{
    slot() = ClientFactory::createClient(windowsNetworkLibrary);
}

VantaClient &ClientManager::client()
{
    if (!slot())
        slot() = std::make_unique<UnknownClient>();
    return *slot();
}
