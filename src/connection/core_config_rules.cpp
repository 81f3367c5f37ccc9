/*
 * Builds the core's rule list from the cached group rule: company rules spliced into the defaults,
 * then filtered by connection mode; with no group rule cached, the result is empty.
 */
#include "connection/connect_utils.h"
#include "connection/core_config_steps.h"
#include "tools/logger/logger_manager.h"

QStringList ConnectUtils::handleRules(const ConnectType &type)
{
    writeOperationLog(QStringLiteral("handleRules start"));
    const QStringList defaults = currentGroupRule ? currentGroupRule->defaultRule.value_or(QStringList()) : QStringList();
    const QStringList company = currentGroupRule ? currentGroupRule->companyRule.value_or(QStringList()) : QStringList();
    QStringList rules = CoreConfigSteps::insertCompanyRules(defaults, company);
    rules = CoreConfigSteps::applyConnectTypeToRules(std::move(rules), type);
    writeOperationLog(QStringLiteral("handleRules end"));
    return rules;
}
