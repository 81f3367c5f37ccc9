/*
 * Builds the name-to-decoder table for every entity type of the client. Each entry pairs a type's
 * className with a function that decodes JSON through that type's fromJson and returns the result
 * wrapped in std::any. The table is rebuilt on each call, and the order of the lines below does
 * not matter because std::map sorts by name. A type that is not listed has no key in the table, so
 * a new entity header also needs an include and an entry line here.
 */
#include "module/entity_registry.h"

#include "module/add_favorite_request_entity.h"
#include "module/base_response_entity.h"
#include "module/check_version_response_entity.h"
#include "module/device_list_response_entity.h"
#include "module/drop_off_points_response_entity.h"
#include "module/encryption_response_entity.h"
#include "module/favorite_locations_response_entity.h"
#include "module/feedback_request_entity.h"
#include "module/forget_password_request_entity.h"
#include "module/get_token_request_entity.h"
#include "module/get_token_response_entity.h"
#include "module/group_rule_response_entity.h"
#include "module/init_password_request_entity.h"
#include "module/invite_register_response_entity.h"
#include "module/ip_info_response_entity.h"
#include "module/log_entity.h"
#include "module/logout_request_entity.h"
#include "module/modify_password_request_entity.h"
#include "module/pick_up_point_config_response_entity.h"
#include "module/remove_device_request_entity.h"
#include "module/send_email_code_entity.h"
#include "module/sign_in_request_entity.h"
#include "module/sign_in_v2_response_entity.h"
#include "module/sign_up_request_entity.h"
#include "module/user_info_response_entity.h"

namespace {
// T must provide a static className convertible to std::string and a static fromJson taking a
// Json; otherwise this fails to compile.
template <typename T>
std::pair<const std::string, JsonConvert::FromJson> entry()
{
    // The std::any holds whatever fromJson returned, so a caller must any_cast to exactly that
    // type; casting to any other type fails.
    return {T::className, [](const Json &json) -> std::any { return T::fromJson(json); }};
}
} // namespace

std::map<std::string, JsonConvert::FromJson> entityRegistry()
{
    // If two listed types shared a className, only one of them would end up in the map.
    return {
        entry<AddFavoriteRequestEntity>(),
        entry<BaseResponseEntity>(),
        entry<CheckVersionResponseData>(),
        entry<CheckVersionResponseEntity>(),
        entry<DeviceListResponseData>(),
        entry<DeviceListResponseEntity>(),
        entry<DropOffPointsResponseArrayIpInfo>(),
        entry<DropOffPointsResponseArray>(),
        entry<EncryptionResponseData>(),
        entry<EncryptionResponseEntity>(),
        entry<FavoriteLocationsResponseData>(),
        entry<FavoriteLocationsResponseEntity>(),
        entry<FeedbackRequestEntity>(),
        entry<ForgetPasswordRequestEntity>(),
        entry<GetTokenRequestEntity>(),
        entry<GetTokenResponseData>(),
        entry<GetTokenResponseEntity>(),
        entry<GroupRuleResponseData>(),
        entry<GroupRuleResponseEntity>(),
        entry<InitPasswordRequestEntity>(),
        entry<InviteRegisterResponseData>(),
        entry<InviteRegisterResponseEntity>(),
        entry<IpInfoResponseEntity>(),
        entry<LogEntity>(),
        entry<LogoutRequestEntity>(),
        entry<ModifyPasswordRequestEntity>(),
        entry<PickUpPointConfigResponseDataProxiesSmux>(),
        entry<PickUpPointConfigResponseDataProxies>(),
        entry<PickUpPointConfigResponseDataDns>(),
        entry<PickUpPointConfigResponseDataTun>(),
        entry<PickUpPointConfigResponseDataSpeedTestConfig>(),
        entry<PickUpPointConfigResponseData>(),
        entry<PickUpPointConfigResponseEntity>(),
        entry<RemoveDeviceRequestEntity>(),
        entry<SendEmailCodeEntity>(),
        entry<SignInRequestEntity>(),
        entry<SignInV2ResponseEntityData>(),
        entry<SignInV2ResponseEntity>(),
        entry<SignUpRequestEntity>(),
        entry<UserInfoResponseData>(),
        entry<UserInfoResponseEntity>(),
    };
}
