/*
 * Wraps the account calls of the service. Each method fills a request entity, awaiting device
 * details where needed, and posts its JSON through NetClient to a path built by url. The
 * NetResponse comes back unchanged.
 */
#include "network/request/base_api.h"

#include "module/get_token_request_entity.h"
#include "module/logout_request_entity.h"
#include "module/send_email_code_entity.h"
#include "module/sign_in_request_entity.h"
#include "module/sign_up_request_entity.h"
#include "tools/device_utils.h"
#include "tools/push_token.h"

Task<NetResponse> BaseApi::signIn(QString email, QString password)
{
    SignInRequestEntity body;
    // The email goes in the username field.
    body.username = email;
    body.password = password;
    co_return co_await NetClient::post(url(QStringLiteral("/V2Login")), body.toJson());
}

Task<NetResponse> BaseApi::getLogicToken(QString baseToken, QString flag)
{
    GetTokenRequestEntity body;
    body.flag = flag;
    body.deviceType = DeviceUtils::getDeviceType();
    body.deviceName = co_await DeviceUtils::getDeviceName();
    body.deviceOs = co_await DeviceUtils::getDeviceOs();
    const QString deviceId = co_await DeviceUtils::getDeviceId();
    body.deviceCode = deviceId;
    body.token = baseToken;
    const QString pushToken = PushToken::current();
    // Without a push token, the device id stands in as fcmToken.
    body.fcmToken = pushToken.isEmpty() ? deviceId : pushToken;
    co_return co_await NetClient::post(url(QStringLiteral("/V2GetToken")), body.toJson());
}

Task<NetResponse> BaseApi::logout()
{
    LogoutRequestEntity body;
    // The email is read before the awaits, and the uuid after them.
    const auto user = currentUser();
    body.email = user && user->email ? *user->email : QString();
    body.deviceCode = co_await DeviceUtils::getDeviceId();
    body.deviceName = co_await DeviceUtils::getDeviceBrand();
    body.phoneNum = QString();
    // Read again after the waits: the user may have changed meanwhile.
    const auto current = currentUser();
    body.userUuid = current && current->uuid ? *current->uuid : QString();
    // Uses a 5000 ms limit instead of the default 10000.
    co_return co_await NetClient::post(url(QStringLiteral("/logout")), body.toJson(), std::nullopt, 5000);
}

Task<NetResponse> BaseApi::signUp(QString email, QString password, QString verifyCode, QString shareCode)
{
    SignUpRequestEntity body;
    // Only the device id is awaited; every other field is an argument as given.
    body.deviceCode = co_await DeviceUtils::getDeviceId();
    body.email = email;
    body.password = password;
    body.shareCode = shareCode;
    body.verifyCode = verifyCode;
    co_return co_await NetClient::post(url(QStringLiteral("/register/check")), body.toJson());
}

Task<NetResponse> BaseApi::sendSignUpCode(QString email)
{
    SendEmailCodeEntity body;
    body.email = email;
    co_return co_await NetClient::post(url(QStringLiteral("/register/email/sendCode")), body.toJson());
}
