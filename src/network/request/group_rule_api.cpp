#include "network/request/group_rule_api.h"

#include "network/request/config_fetch.h"

Task<std::optional<GroupRuleResponseData>> GroupRuleApi::getRuleListAsync(QString country)
{
    const NetResponse response = co_await NetClient::get(url(QStringLiteral("/get?country=")) + country, true, tokenOptions());
    co_return decodeConfigData<GroupRuleResponseEntity>(response);
}
