/*
 * Sends the account calls that need no session token: the forgotten-password code, the password
 * reset and device removal with a base token. Each fills a request entity and posts its JSON under
 * "/base/clientUser" without token options.
 */
#include "network/request/client_user_api.h"

#include "module/forget_password_request_entity.h"
#include "module/remove_device_request_entity.h"
#include "module/send_email_code_entity.h"
#include "tools/encrypt_utils.h"

Task<NetResponse> ClientUserApi::sendForgetPwdCode(QString email)
{
    SendEmailCodeEntity body;
    body.email = email;
    co_return co_await NetClient::post(url(QStringLiteral("/forgetPwd/send")), body.toJson());
}

Task<NetResponse> ClientUserApi::forgetPassword(QString email, QString newPassword, QString code)
{
    ForgetPasswordRequestEntity body;
    body.code = code;
    body.email = email;
    // The new password goes encrypted; the email and code go as given.
    body.password = EncryptUtils::aesEncrypt(newPassword);
    co_return co_await NetClient::post(url(QStringLiteral("/forgetPwd/check")), body.toJson());
}

Task<NetResponse> ClientUserApi::removeDeviceWithBaseToken(QString token, QString flag, QList<qint64> deviceIds)
{
    RemoveDeviceRequestEntity body;
    body.flag = flag;
    body.token = token;
    body.deviceIds = deviceIds;
    co_return co_await NetClient::post(url(QStringLiteral("/V2Offline")), body.toJson());
}
