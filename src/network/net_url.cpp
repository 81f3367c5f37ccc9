/*
 * Builds the service addresses from the fields of AppConfig's current environment record.
 */
#include "network/net_url.h"

#include "app_config.h"

QString NetUrl::baseUrl() { return AppConfig::instance().environment().apiOrigin + QStringLiteral("/norvale/api"); }
QString NetUrl::baseWsUrl() { return AppConfig::instance().environment().webSocketUrl; }
QString NetUrl::signInH5() { return AppConfig::instance().environment().signInPageUrl; }
