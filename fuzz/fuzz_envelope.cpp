// Service answers: status, content type, a "New-Token" header and the body
// come from the input; one of the client's request paths reads the answer
// through HttpExchange and NetClient and decodes its entities.
//
// Input: byte 0 picks the request path, byte 1 the status and content type,
// then the body (a "\nNew-Token: <value>\n" first line is sent as the header).

#include "fuzz_support.h"

#include "module/device_list_response_entity.h"
#include "module/entity_registry.h"
#include "network/request/base_client_user_api.h"
#include "network/request/device_api.h"
#include "network/request/group_rule_api.h"
#include "network/request/ip_info_api.h"
#include "network/request/pick_up_point_api.h"
#include "session/login_utils.h"
#include "session/user_utils.h"

#include <cstdint>

TREVO_FUZZ_INIT()

namespace {
const int kStatuses[] = {200, 201, 204, 299, 400, 401, 403, 404, 500, 502, 0};
const char *const kContentTypes[] = {"application/json", "application/json; charset=utf-8", "text/plain", "", "text/html"};

void decodeWithEveryEntity(const QByteArray &body)
{
    const Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded())
        return;
    for (const auto &[name, decode] : entityRegistry()) {
        try {
            (void)decode(json);
        } catch (const std::exception &) {
            // a documented refusal (a required field missing), not a fault
        }
    }
}

void runRequestPath(uint8_t path)
{
    using FuzzSupport::runToEnd;
    switch (path % 9) {
    case 0:
        (void)runToEnd(LoginUtils::_getBaseToken(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        break;
    case 1:
        (void)runToEnd(LoginUtils::_getLogicToken(QStringLiteral("base"), QStringLiteral("password")));
        break;
    case 2: {
        const auto record = runToEnd(LoginUtils::_getUserInfo(QStringLiteral("token")));
        if (record)
            (void)record->toString();
        break;
    }
    case 3:
        (void)runToEnd(BaseClientUserApi::instance().getFavoriteLocationList());
        break;
    case 4:
        (void)runToEnd(BaseClientUserApi::instance().checkRegionalAvailability());
        break;
    case 5:
        (void)runToEnd(GroupRuleApi::instance().getRuleListAsync(QStringLiteral("US")));
        break;
    case 6:
        (void)runToEnd(IpInfoAPi::instance().getIpInfoAsync());
        break;
    case 7:
        (void)runToEnd(PickUpPointApi::instance().getPickUpPointConfigAsync(QStringLiteral("US")));
        break;
    case 8: {
        // The device list screen decodes the answer this way.
        const NetResponse response = runToEnd(DeviceApi::instance().getDeviceList());
        const auto entity = DeviceListResponseEntity::fromJson(response.data.value_or(Json()));
        (void)entity.toString();
        (void)response.toString();
        break;
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    FuzzSupport::resetSession();
    UserInfoResponseData user;
    user.token = QStringLiteral("token");
    user.uuid = QStringLiteral("0123456789abcdef");
    UserUtils::userModule() = user;

    FuzzSupport::CannedAnswer answer;
    answer.status = kStatuses[data[1] % std::size(kStatuses)];
    answer.contentType = kContentTypes[(data[1] / std::size(kStatuses)) % std::size(kContentTypes)];
    QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    if (body.startsWith("\nNew-Token: ")) {
        const qsizetype end = body.indexOf('\n', 1);
        if (end > 0) {
            answer.headers.append({"New-Token", body.mid(12, end - 12)});
            body.remove(0, end + 1);
        }
    }
    answer.body = body;
    FuzzSupport::answerEveryRequestWith(answer);

    try {
        runRequestPath(data[0]);
    } catch (const std::exception &) {
        // Endpoints may refuse an unreadable answer by throwing; their callers catch it.
    }
    decodeWithEveryEntity(body);
    return 0;
}
