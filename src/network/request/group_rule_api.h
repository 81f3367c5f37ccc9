#pragma once
#include "module/group_rule_response_entity.h"
#include "network/request/endpoint.h"

class GroupRuleApi : public Endpoint<GroupRuleApi> {
public:
    // The routing rules for a country; none (with a toast) on failure or without data.
    Task<std::optional<GroupRuleResponseData>> getRuleListAsync(QString country);

private:
    friend class Endpoint<GroupRuleApi>;
    GroupRuleApi() : Endpoint(QStringLiteral("/groupRule")) {}
};
