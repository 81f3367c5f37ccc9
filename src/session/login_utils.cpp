/*
 * Carries out sign-in in three awaited network steps. First an optional e-mail and password are
 * exchanged for a base token, then the base token and sign-in kind for a logic token, then that
 * token for the user record. Each helper shows a toast when its request fails and returns nullopt,
 * which makes signIn return false. On success the record, enriched with both tokens and the kind,
 * is stored, and signInSuccess updates global state, events, the push channel and navigation.
 */
#include "session/login_utils.h"

#include "tools/toast_utils.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "module/get_token_response_entity.h"
#include "module/sign_in_v2_response_entity.h"
#include "network/request/base_api.h"
#include "network/request/base_client_user_api.h"
#include "platform/platform_native_utils.h"
#include "platform/platform.h"
#include "tools/navigator.h"
#include "session/event_utils.h"
#include "session/user_utils.h"
#include "session/websocket_utils.h"

Task<bool> LoginUtils::signIn(SignInArgs args)
{
    // Both e-mail and password must be present. They then override any baseToken and type given,
    // with the type fixed to "password". A failed exchange leaves baseToken empty, so the next
    // check returns false.
    if (args.email && args.password) {
        args.baseToken = co_await _getBaseToken(*args.email, *args.password);
        args.type = QStringLiteral("password");
    }
    if (!args.baseToken || !args.type)
        co_return false;
    const std::optional<QString> token = co_await _getLogicToken(*args.baseToken, *args.type);
    if (!token)
        co_return false;
    std::optional<UserInfoResponseData> record = co_await _getUserInfo(*token);
    if (!record)
        co_return false;
    record->token = *token;
    record->baseToken = *args.baseToken;
    record->loginType = *args.type;
    // Stored before signInSuccess runs, so the sign-in event takes its e-mail and uuid from the
    // new record.
    UserUtils::userModule() = std::move(*record);
    signInSuccess();
    co_return true;
}

Task<std::optional<QString>> LoginUtils::_getBaseToken(QString email, QString password)
{
    const NetResponse response = co_await BaseApi::instance().signIn(email, password);
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("unknown error")));
        co_return std::nullopt;
    }
    // A success with no data parses an empty JSON value. An envelope without data returns nullopt
    // without any toast.
    const auto envelope = SignInV2ResponseEntity::fromJson(response.data.value_or(Json()));
    if (!envelope.data)
        co_return std::nullopt;
    co_return envelope.data->baseToken;
}

Task<std::optional<QString>> LoginUtils::_getLogicToken(QString baseToken, QString type)
{
    const NetResponse response = co_await BaseApi::instance().getLogicToken(baseToken, type);
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return std::nullopt;
    }
    const auto envelope = GetTokenResponseEntity::fromJson(response.data.value_or(Json()));
    if (!envelope.data)
        co_return std::nullopt;
    co_return envelope.data->token;
}

Task<std::optional<UserInfoResponseData>> LoginUtils::_getUserInfo(QString token)
{
    const NetResponse response = co_await BaseClientUserApi::instance().getUserInfo(token);
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return std::nullopt;
    }
    co_return UserInfoResponseEntity::fromJson(response.data.value_or(Json())).data;
}

void LoginUtils::signInSuccess()
{
    GlobalState::instance().signState = SignState::signIn();
    EventUtils::setSignInEvent().detach();
    UserUtils::updateUserInfoFile();
    // Not waited for: a push channel that cannot open yet keeps trying on its own.
    WebsocketUtils::connect().detach();
    // Closes every route above "/main"; does nothing when "/main" is not on the stack.
    Navigator::instance().until(QStringLiteral("/main"));
    ToastUtils::show(Messages::tr(QStringLiteral("signSuccess")));
    PlatformNativeUtils::afterSignInSuccess().detach();
}
