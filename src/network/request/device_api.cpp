/*
 * Fetches the device list from "/device/list", sending the session token.
 */
#include "network/request/device_api.h"

Task<NetResponse> DeviceApi::getDeviceList()
{
    co_return co_await NetClient::get(url(QStringLiteral("/list")), true, tokenOptions());
}
