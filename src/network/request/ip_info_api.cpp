/*
 * Gets this device's IP information from "/getIpInfo" at the API origin and keeps the last good
 * answer in local storage as a fallback. A successful answer is stored and returned, and a failed
 * one falls back to the stored copy. With neither, a toast is shown and none is returned. Storage
 * errors on either path are logged, not thrown.
 */
#include "network/request/ip_info_api.h"

#include "app_config.h"
#include "tools/toast_utils.h"
#include "internationalization/message.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"

// Built from the environment's apiOrigin rather than through url(), so the endpoint's empty area
// plays no part.
QString IpInfoAPi::address() const { return AppConfig::instance().environment().apiOrigin + QStringLiteral("/getIpInfo"); }

Task<std::optional<IpInfoResponseEntity>> IpInfoAPi::getIpInfoAsync(bool needGetIpInfo)
{
    const NetResponse response = co_await NetClient::get(address(), needGetIpInfo);
    if (response.isSuccess()) {
        const IpInfoResponseEntity info = IpInfoResponseEntity::fromJson(response.data.value_or(Json()));
        try {
            LocalStorage::setObj(StorageKey::ipInfo, info);
        } catch (const std::exception &e) {
            // An answer without its required "source" cannot be stored; use it anyway.
            writeOperationLog(QStringLiteral("ipInfo not stored: ") + QString::fromUtf8(e.what()));
        }
        co_return info;
    }
    // The stored copy is tried only after the request failed; a successful answer never reads it.
    if (LocalStorage::hasKey(StorageKey::ipInfo)) {
        try {
            co_return LocalStorage::getObj<IpInfoResponseEntity>(
                StorageKey::ipInfo, IpInfoResponseEntity{},
                [](const Json &json) { return IpInfoResponseEntity::fromJson(json); });
        } catch (const std::exception &e) {
            // A damaged stored answer counts as none.
            writeOperationLog(QStringLiteral("stored ipInfo unreadable: ") + QString::fromUtf8(e.what()));
        }
    }
    ToastUtils::show(Messages::tr(QStringLiteral("networkDataIsNull")));
    co_return std::nullopt;
}
