// The location catalogue (enciphered with the user's own key) and favourites.

#include "sandbox_auth.h"

#include "tools/encrypt_utils.h"

#include <algorithm>

namespace {
SandboxJson favoriteJson(const SandboxFavorite &favorite)
{
    return {{"user_uuid", favorite.userUuid.toStdString()},
            {"znode_code", favorite.znodeCode.toStdString()},
            {"area", favorite.area.toStdString()},
            {"city", favorite.city.toStdString()}};
}

bool isFavorite(const QList<SandboxFavorite> &favorites, const SandboxJson &location)
{
    // A location counts as a favourite only when its ZNodeCode, country and city all equal a
    // favourite's znodeCode, area and city; absent text fields compare as empty strings.
    const QString node = sjson::text(location, "ZNodeCode").value_or(QString());
    const QString country = sjson::text(location, "country").value_or(QString());
    const QString city = sjson::text(location, "city").value_or(QString());
    return std::any_of(favorites.begin(), favorites.end(), [&](const SandboxFavorite &f) {
        return f.znodeCode == node && f.area == country && f.city == city;
    });
}

SandboxJson markFavorites(SandboxJson locations, const QList<SandboxFavorite> &favorites)
{
    // The array comes in by value, so the "isFavorite" flags are set on a copy and the shared
    // catalogue in state.content stays unmarked for other users.
    for (auto &location : locations)
        location["isFavorite"] = isFavorite(favorites, location);
    return locations;
}

SandboxReply catalogue(const SandboxRequest &, SandboxState &state, const SandboxCaller &caller)
{
    // The caller's favourites are fetched once and reused to mark all three arrays.
    const auto favorites = state.store.favoritesOf(caller.userUuid);
    SandboxJson plain = SandboxJson::object();
    plain["beginArray"] = markFavorites(state.content.beginArray, favorites);
    plain["array"] = markFavorites(state.content.array, favorites);
    plain["endArray"] = markFavorites(state.content.endArray, favorites);
    // The whole marked catalogue is serialised and AES-enciphered with a key derived from the
    // caller's uuid, so the reply carries only "ciphertext" that this user's key opens.
    const QString cipherText = EncryptUtils::aesEncryptWithKey(EncryptUtils::perUserKey(caller.userUuid),
                                                               QString::fromStdString(plain.dump()));
    return SandboxReply::ok({{"ciphertext", cipherText.toStdString()}});
}

SandboxReply favoriteList(const SandboxRequest &, SandboxState &state, const SandboxCaller &caller)
{
    SandboxJson list = SandboxJson::array();
    for (const auto &favorite : state.store.favoritesOf(caller.userUuid))
        list.push_back(favoriteJson(favorite));
    return SandboxReply::ok(list);
}

SandboxReply addFavorite(const SandboxRequest &request, SandboxState &state, const SandboxCaller &caller)
{
    const auto body = request.jsonObject();
    // Only "znode_code" is required; "area" and "city" default to empty text when absent or not
    // text.
    const auto node = body ? sjson::nonEmptyText(*body, "znode_code") : std::nullopt;
    if (!node)
        return invalidParameter(QStringLiteral("\"znode_code\" can not be empty"));
    // The favourite is stored under the caller's uuid, never under a uuid taken from the body.
    state.store.addFavorite(SandboxFavorite{caller.userUuid, *node, sjson::text(*body, "area").value_or(QString()),
                                            sjson::text(*body, "city").value_or(QString())});
    return SandboxReply::ok();
}

SandboxReply deleteFavorite(const SandboxRequest &request, SandboxState &state, const SandboxCaller &caller)
{
    const auto body = request.jsonObject();
    const auto node = body ? sjson::nonEmptyText(*body, "znode_code") : std::nullopt;
    if (!node)
        return invalidParameter(QStringLiteral("\"znode_code\" can not be empty"));
    // The client sends empty "area" and "city" here: the node code alone names the favourite.
    state.store.removeFavorites(caller.userUuid, *node);
    return SandboxReply::ok();
}
} // namespace

void addLocationRoutes(SandboxRouter &router)
{
    using namespace sandbox_path;
    // The catalogue route is session-only because the cipher key and the favourite flags both
    // depend on the caller's uuid.
    router.add("GET", dropOffPointApi + QStringLiteral("/getV2"), withSession(catalogue));
    router.add("GET", baseClientUserApi + QStringLiteral("/collections"), withSession(favoriteList));
    router.add("POST", baseClientUserApi + QStringLiteral("/collection"), withSession(addFavorite));
    router.add("DELETE", baseClientUserApi + QStringLiteral("/collection"), withSession(deleteFavorite));
}
