/*
 * Declares the token-free account endpoint under "/base/clientUser". Its constructor is private,
 * so Endpoint::instance is the only way to obtain it.
 */
#pragma once
#include "network/request/endpoint.h"

// Account calls made without a session token.
class ClientUserApi : public Endpoint<ClientUserApi> {
public:
    Task<NetResponse> sendForgetPwdCode(QString email);
    Task<NetResponse> forgetPassword(QString email, QString newPassword, QString code);
    Task<NetResponse> removeDeviceWithBaseToken(QString token, QString flag, QList<qint64> deviceIds);

private:
    friend class Endpoint<ClientUserApi>;
    ClientUserApi() : Endpoint(QStringLiteral("/base/clientUser")) {}
};
