/*
 * Queries the published app versions for this device's type, with the session token.
 */
#include "network/request/client_api.h"

#include "tools/device_utils.h"

Task<NetResponse> ClientApi::getAppVersion()
{
    const QString address = url(QStringLiteral("/version/query?type=")) + DeviceUtils::getDeviceType();
    co_return co_await NetClient::get(address, true, tokenOptions());
}
