/*
 * Declares the device endpoint; its private constructor leaves Endpoint::instance as the only
 * source.
 */
#pragma once
#include "network/request/endpoint.h"

class DeviceApi : public Endpoint<DeviceApi> {
public:
    Task<NetResponse> getDeviceList();

private:
    friend class Endpoint<DeviceApi>;
    DeviceApi() : Endpoint(QStringLiteral("/device")) {}
};
