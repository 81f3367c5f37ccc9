/*
 * Turns a NetResponse into a JSON object with code, msg and data, writing each absent one as null.
 */
#include "network/net_response.h"

Json NetResponse::toJson() const
{
    Json json = Json::object();
    json["code"] = code ? Json(code->toStdString()) : Json(nullptr);
    json["msg"] = msg ? Json(msg->toStdString()) : Json(nullptr);
    json["data"] = data ? *data : Json(nullptr);
    return json;
}
