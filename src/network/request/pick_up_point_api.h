#pragma once
#include "module/pick_up_point_config_response_entity.h"
#include "network/request/endpoint.h"

class PickUpPointApi : public Endpoint<PickUpPointApi> {
public:
    // The connection configuration for a country; none (with a toast) on failure or without data.
    Task<std::optional<PickUpPointConfigResponseData>> getPickUpPointConfigAsync(QString country);

private:
    friend class Endpoint<PickUpPointApi>;
    PickUpPointApi() : Endpoint(QStringLiteral("/pickUpPoint")) {}
};
