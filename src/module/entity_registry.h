#pragma once
#include "generated/json/base/json_convert_content.h"

// Every entity class of the client, by name, with its fromJson; handed to
// JsonConvert at start-up.
std::map<std::string, JsonConvert::FromJson> entityRegistry();
