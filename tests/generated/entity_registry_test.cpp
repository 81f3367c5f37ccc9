// Every entity class of the client is registered with the converter under its
// own name, and the registered decoder builds a record of that class.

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

#include <gtest/gtest.h>

#include <set>

namespace {
// Carries the class list as a type so expectAllRegistered can unpack it; it has no members.
template <typename... Entities>
struct EntityList {};

// Written out by hand on purpose: a class added to the client but not to the
// registry (or registered under another name) shows up here.
using AllEntities = EntityList<
    BaseResponseEntity, SignInV2ResponseEntity, SignInV2ResponseEntityData, GetTokenResponseEntity,
    GetTokenResponseData, UserInfoResponseEntity, UserInfoResponseData, DeviceListResponseEntity,
    DeviceListResponseData, CheckVersionResponseEntity, CheckVersionResponseData, EncryptionResponseEntity,
    EncryptionResponseData, FavoriteLocationsResponseEntity, FavoriteLocationsResponseData,
    InviteRegisterResponseEntity, InviteRegisterResponseData, DropOffPointsResponseArray,
    DropOffPointsResponseArrayIpInfo, IpInfoResponseEntity, LogEntity, SignInRequestEntity, GetTokenRequestEntity,
    SignUpRequestEntity, SendEmailCodeEntity, ForgetPasswordRequestEntity, ModifyPasswordRequestEntity,
    InitPasswordRequestEntity, LogoutRequestEntity, RemoveDeviceRequestEntity, AddFavoriteRequestEntity,
    FeedbackRequestEntity, PickUpPointConfigResponseEntity, PickUpPointConfigResponseData,
    PickUpPointConfigResponseDataProxies, PickUpPointConfigResponseDataProxiesSmux, PickUpPointConfigResponseDataDns,
    PickUpPointConfigResponseDataTun, PickUpPointConfigResponseDataSpeedTestConfig, GroupRuleResponseEntity,
    GroupRuleResponseData>;

template <typename T>
void expectRegistered(std::set<std::string> &seen)
{
    // The converter's map goes from class name to a decoder whose result comes wrapped in
    // std::any.
    const auto &map = jsonConvert().convertFuncMap;
    const auto it = map.find(T::className);
    // ASSERT_NE only ends this helper, so the remaining classes are still checked after a missing
    // one.
    ASSERT_NE(it, map.end()) << T::className << " is not registered";
    // An empty object is enough, since only the type of the decoded result is checked here.
    const std::any decoded = it->second(Json::object());
    // The pointer form of std::any_cast returns null when the held type is not exactly T, so a
    // decoder registered for the wrong class fails here.
    EXPECT_NE(std::any_cast<T>(&decoded), nullptr) << T::className << " decodes into another class";
    // A name inserted a second time means the same class appears twice in AllEntities.
    EXPECT_TRUE(seen.insert(T::className).second) << T::className << " listed twice";
}

template <typename... Entities>
void expectAllRegistered(EntityList<Entities...>, std::set<std::string> &seen)
{
    (expectRegistered<Entities>(seen), ...);
}
} // namespace

TEST(EntityRegistry, EveryEntityClassIsRegisteredUnderItsName)
{
    std::set<std::string> seen;
    // Fills seen with each listed class name, failing for any class that is missing, decodes to
    // another type or is listed twice.
    expectAllRegistered(AllEntities{}, seen);

    // The reverse direction: collecting every registered name and comparing the sets also catches
    // a registration with no entry in the hand-written list.
    std::set<std::string> registered;
    for (const auto &[name, decoder] : jsonConvert().convertFuncMap)
        registered.insert(name);
    EXPECT_EQ(registered, seen);
}
