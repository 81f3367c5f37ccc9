/*
 * Fetches a country's routing rules with the country percent-encoded into the query; status and
 * data checks are left to decodeConfigData.
 */
#include "network/request/group_rule_api.h"

#include "network/request/config_fetch.h"

#include <QUrl>

Task<std::optional<GroupRuleResponseData>> GroupRuleApi::getRuleListAsync(QString country)
{
    const NetResponse response = co_await NetClient::get(url(QStringLiteral("/get?country=")) + QString::fromLatin1(QUrl::toPercentEncoding(country)), true, tokenOptions());
    co_return decodeConfigData<GroupRuleResponseEntity>(response);
}
