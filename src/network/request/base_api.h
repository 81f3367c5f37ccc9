#pragma once
#include "network/request/endpoint.h"

// Calls that identify the user by their body or need no user.
class BaseApi : public Endpoint<BaseApi> {
public:
    Task<NetResponse> signIn(QString email, QString password);
    Task<NetResponse> getLogicToken(QString baseToken, QString flag);
    Task<NetResponse> logout();
    Task<NetResponse> signUp(QString email, QString password, QString verifyCode, QString shareCode);
    Task<NetResponse> sendSignUpCode(QString email);

private:
    friend class Endpoint<BaseApi>;
    BaseApi() : Endpoint(QStringLiteral("/base")) {}
};
