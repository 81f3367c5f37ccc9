#pragma once
#include "tools/local_storage/local_storage_interface.h"

#include <QString>
#include <functional>
#include <optional>

// Storage keys used by the client.
namespace StorageKey {
inline const QString account = QStringLiteral("account_key");
inline const QString password = QStringLiteral("password_key");
inline const QString remember = QStringLiteral("remember_key");
inline const QString connectType = QStringLiteral("connect_type_key");
inline const QString selectedLocation = QStringLiteral("selected_location_key");
inline const QString ipInfo = QStringLiteral("ipInfo");
inline const QString isUseProxy = QStringLiteral("isUseProxy");
inline const QString ignoreUpdate = QStringLiteral("ignore_update_key");
inline const QString notificationPermission = QStringLiteral("notificationPermission");
} // namespace StorageKey

// The static front of the key-value store used by every part of the client.
class LocalStorage {
public:
    static Task<void> init();
    static LocalStorageInterface *localStorageInterface();

    static QString getString(const QString &key);
    static bool setString(const QString &key, const QString &value);
    static bool getBool(const QString &key);
    static bool setBool(const QString &key, bool value);
    static qint64 getInt(const QString &key);
    static bool setInt(const QString &key, qint64 value);
    static bool remove(const QString &key);

    // The stored JSON text decoded and converted, or `fallback` when absent.
    template <typename T>
    static T getObj(const QString &key, T fallback, const std::function<T(const nlohmann::ordered_json &)> &convert)
    {
        if (!hasKey(key))
            return fallback;
        return convert(nlohmann::ordered_json::parse(getString(key).toStdString()));
    }
    // Stores the JSON text of the record.
    template <typename T>
    static bool setObj(const QString &key, const T &record)
    {
        return setString(key, QString::fromStdString(record.toJson().dump()));
    }

    static bool hasKey(const QString &key);
    static void resetForTesting();
};
