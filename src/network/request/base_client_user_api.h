#pragma once
#include "module/favorite_locations_response_entity.h"
#include "network/request/endpoint.h"

// Calls about the signed-in user; every one sends the session token.
class BaseClientUserApi : public Endpoint<BaseClientUserApi> {
public:
    // With a token, that token is sent instead of the current one.
    Task<NetResponse> getUserInfo(std::optional<QString> token = std::nullopt);
    Task<NetResponse> getInviteDesc();
    // The favourites, whatever the status; none without an answer body or "data".
    Task<std::optional<QList<FavoriteLocationsResponseData>>> getFavoriteLocationList();
    Task<NetResponse> addFavoriteLocation(QString nodeCode, QString area, QString city);
    Task<NetResponse> deleteFavorite(QString nodeCode);
    // True when the service allows this region; otherwise shows its message.
    Task<bool> checkRegionalAvailability();
    Task<NetResponse> initPassword(QString password);
    Task<NetResponse> modifyPwd(QString oldPassword, QString newPassword);
    Task<NetResponse> deleteAccount();

private:
    friend class Endpoint<BaseClientUserApi>;
    BaseClientUserApi() : Endpoint(QStringLiteral("/clientUser")) {}
};
