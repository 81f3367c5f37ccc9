#pragma once
#include "module/drop_off_points_response_entity.h"
#include "network/request/endpoint.h"

class DropOffPointApi : public Endpoint<DropOffPointApi> {
public:
    // The location catalogue, deciphered with the per-user key. Empty after a
    // failed request (with a toast); throws when the catalogue cannot be read.
    Task<QList<DropOffPointsResponseArray>> getDropOffPointList();

private:
    friend class Endpoint<DropOffPointApi>;
    DropOffPointApi() : Endpoint(QStringLiteral("/dropOffPoint")) {}
};
