#pragma once
#include "network/request/endpoint.h"

class ClientApi : public Endpoint<ClientApi> {
public:
    // The published versions for this device type.
    Task<NetResponse> getAppVersion();

private:
    friend class Endpoint<ClientApi>;
    ClientApi() : Endpoint(QStringLiteral("/client")) {}
};
