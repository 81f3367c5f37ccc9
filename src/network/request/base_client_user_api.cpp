/*
 * Implements the calls about the signed-in user. Each one builds its address under the
 * "/clientUser" area from the current base address, attaches the session token through
 * tokenOptions, and awaits NetClient. Most return the raw NetResponse to the caller.
 * getFavoriteLocationList decodes the body into the favourites list, and checkRegionalAvailability
 * turns the answer into yes or no, with a toast on refusal. Request bodies are entities serialised
 * with toJson.
 */
#include "network/request/base_client_user_api.h"

#include "tools/toast_utils.h"
#include "module/add_favorite_request_entity.h"
#include "module/init_password_request_entity.h"
#include "module/modify_password_request_entity.h"
#include "tools/encrypt_utils.h"

Task<NetResponse> BaseClientUserApi::getUserInfo(std::optional<QString> token)
{
    // An explicit token wins over the current user's, even when it is empty; with none, the
    // current session token is sent.
    const RequestOptions options = RequestOptions::withToken(token.value_or(Endpoint::token()));
    co_return co_await NetClient::get(url(QStringLiteral("/getInfo")), true, options);
}

Task<NetResponse> BaseClientUserApi::getInviteDesc()
{
    co_return co_await NetClient::get(url(QStringLiteral("/inviteRegister/desc")), true, tokenOptions());
}

Task<std::optional<QList<FavoriteLocationsResponseData>>> BaseClientUserApi::getFavoriteLocationList()
{
    const NetResponse response = co_await NetClient::get(url(QStringLiteral("/collections")), true, tokenOptions());
    const auto envelope = decodeAs<FavoriteLocationsResponseEntity>(response);
    if (!envelope || !envelope->data)
        co_return std::nullopt;
    co_return *envelope->data;
}

Task<NetResponse> BaseClientUserApi::addFavoriteLocation(QString nodeCode, QString area, QString city)
{
    AddFavoriteRequestEntity body;
    body.znode_code = nodeCode;
    body.area = area;
    body.city = city;
    co_return co_await NetClient::post(url(QStringLiteral("/collection")), body.toJson(), tokenOptions());
}

Task<NetResponse> BaseClientUserApi::deleteFavorite(QString nodeCode)
{
    // Deleting reuses the add entity with an empty area and city, so only the node code picks the
    // favourite.
    AddFavoriteRequestEntity body;
    body.znode_code = nodeCode;
    body.area = QString();
    body.city = QString();
    co_return co_await NetClient::deleteRequest(url(QStringLiteral("/collection")), body.toJson(), tokenOptions());
}

Task<bool> BaseClientUserApi::checkRegionalAvailability()
{
    const NetResponse response =
        co_await NetClient::get(url(QStringLiteral("/regionalRestrict/check")), true, tokenOptions());
    if (response.isSuccess())
        co_return true;
    ToastUtils::show(response.messageOr(QStringLiteral("error")));
    co_return false;
}

Task<NetResponse> BaseClientUserApi::initPassword(QString password)
{
    InitPasswordRequestEntity body;
    // The password is sent encrypted with EncryptUtils::aesEncrypt, not as typed.
    body.password = EncryptUtils::aesEncrypt(password);
    co_return co_await NetClient::post(url(QStringLiteral("/initPwd")), body.toJson(), tokenOptions());
}

Task<NetResponse> BaseClientUserApi::modifyPwd(QString oldPassword, QString newPassword)
{
    ModifyPasswordRequestEntity body;
    body.newPwd = newPassword;
    body.oldPwd = oldPassword;
    co_return co_await NetClient::post(url(QStringLiteral("/modifyPwd")), body.toJson(), tokenOptions());
}

Task<NetResponse> BaseClientUserApi::deleteAccount()
{
    // The POST carries an empty body (std::monostate); the token alone names the account.
    co_return co_await NetClient::post(url(QStringLiteral("/destroyData")), RequestBody{}, tokenOptions());
}
