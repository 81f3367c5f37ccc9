/*
 * Keeps the user's stored connect type and exit location in local storage, holds the last service
 * answers in static optionals until sign-out clears them, and deciphers configuration text with a
 * key tied to the signed-in user. Reading the stored location never throws.
 */
#include "connection/connect_utils.h"

#include "session/user_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"

std::optional<PickUpPointConfigResponseData> ConnectUtils::currentPickUpPointConfig;
std::optional<GroupRuleResponseData> ConnectUtils::currentGroupRule;

DropOffPointsResponseArray ConnectUtils::getSelectedLocation()
{
    try {
        return LocalStorage::getObj<DropOffPointsResponseArray>(
            StorageKey::selectedLocation, DropOffPointsResponseArray{},
            [](const Json &json) { return DropOffPointsResponseArray::fromJson(json); });
    } catch (const std::exception &e) {
        // A decoding failure costs one log line and yields the same empty record as having nothing
        // stored.
        writeOperationLog(QStringLiteral("selected location unreadable: ") + QString::fromUtf8(e.what()));
        return DropOffPointsResponseArray{};
    }
}

void ConnectUtils::saveSelectedLocation(const DropOffPointsResponseArray &location)
{
    LocalStorage::setObj(StorageKey::selectedLocation, location);
}

ConnectType ConnectUtils::getConnectType() { return ConnectType::fromStored(LocalStorage::getString(StorageKey::connectType)); }

void ConnectUtils::saveConnectType(const ConnectType &type) { LocalStorage::setString(StorageKey::connectType, type.text()); }

void ConnectUtils::clearCachedResponses()
{
    currentPickUpPointConfig.reset();
    currentGroupRule.reset();
}

QString ConnectUtils::handleDecryptConfig(const QString &cipherText)
{
    const auto &user = UserUtils::userModule().value();
    // With no signed-in user, no uuid is passed; when no secret comes back, decryption runs with
    // an empty key.
    const QString key = EncryptUtils::getAESSecret(user ? user->uuid : std::nullopt).value_or(QString());
    return EncryptUtils::aesDecryptWithKeyOffset(key, cipherText);
}
