#pragma once
#include "module/ip_info_response_entity.h"
#include "network/request/endpoint.h"

class IpInfoAPi : public Endpoint<IpInfoAPi> {
public:
    // This device's IP information; the stored earlier answer when the
    // service cannot be reached; none (with a toast) when there is neither.
    Task<std::optional<IpInfoResponseEntity>> getIpInfoAsync(bool needGetIpInfo = true);
    QString address() const;

private:
    friend class Endpoint<IpInfoAPi>;
    IpInfoAPi() : Endpoint(QString()) {}
};
