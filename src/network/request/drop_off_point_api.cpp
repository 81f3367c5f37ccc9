/*
 * Loads the location catalogue, which arrives enciphered. The current user's platform goes
 * percent-encoded into the query, and a failed answer gives an empty list with a toast. A
 * successful body is read as an encryption envelope and its ciphertext deciphered with the key
 * EncryptUtils derives from the user's uuid. The plain text is then parsed as JSON, and the
 * entries of its three arrays are joined and converted to DropOffPointsResponseArray items.
 */
#include "network/request/drop_off_point_api.h"

#include "tools/toast_utils.h"
#include "module/encryption_response_entity.h"
#include "tools/encrypt_utils.h"

#include <QUrl>

Task<QList<DropOffPointsResponseArray>> DropOffPointApi::getDropOffPointList()
{
    const auto user = currentUser();
    // When signed out or without queryPlatform, an empty platform is sent.
    const QString platform = user && user->queryPlatform ? *user->queryPlatform : QString();
    const NetResponse response = co_await NetClient::get(url(QStringLiteral("/getV2?platform=")) + QString::fromLatin1(QUrl::toPercentEncoding(platform)), true, tokenOptions());
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return QList<DropOffPointsResponseArray>{};
    }
    const auto envelope = EncryptionResponseEntity::fromJson(response.data.value_or(Json()));
    const QString cipherText = envelope.data->ciphertext.value();
    const QString key = EncryptUtils::getAESSecret(user ? user->uuid : std::nullopt).value_or(QString());
    const QString plain = EncryptUtils::aesDecryptWithKeyOffset(key, cipherText);
    const Json catalogue = Json::parse(plain.toStdString());
    if (!catalogue.is_object())
        throw std::runtime_error("the location catalogue is not a JSON object");
    Json joined = Json::array();
    // Entries keep this order: beginArray first, then array, then endArray. A missing or non-array
    // part is skipped, so a catalogue with none of them yields an empty list.
    for (const char *part : {"beginArray", "array", "endArray"}) {
        auto it = catalogue.find(part);
        if (it != catalogue.end() && it->is_array())
            for (const Json &entry : *it)
                joined.push_back(entry);
    }
    // When the conversion yields none, the result is an empty list.
    co_return jsonConvert().convertListNotNull<DropOffPointsResponseArray>(joined).value_or(QList<DropOffPointsResponseArray>{});
}
