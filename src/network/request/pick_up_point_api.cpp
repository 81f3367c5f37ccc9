#include "network/request/pick_up_point_api.h"

#include "network/request/config_fetch.h"

#include <QUrl>

Task<std::optional<PickUpPointConfigResponseData>> PickUpPointApi::getPickUpPointConfigAsync(QString country)
{
    const NetResponse response = co_await NetClient::get(url(QStringLiteral("/config?country=")) + QString::fromLatin1(QUrl::toPercentEncoding(country)), true, tokenOptions());
    co_return decodeConfigData<PickUpPointConfigResponseEntity>(response);
}
