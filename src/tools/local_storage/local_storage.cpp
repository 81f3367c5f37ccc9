/*
 * A static front over one LocalStorageInterface backend, chosen by platform when init runs. Every
 * getter returns a type default ("", false or 0) when init has not run, when the key is missing,
 * or when the stored JSON value has another type. Every setter returns false when there is no
 * backend, so code that runs before init sees an empty store that never persists.
 */
#include "tools/local_storage/local_storage.h"

#include "generated/json/base/json_convert_content.h"
#include "platform/platform.h"
#include "tools/local_storage/local_storage_android.h"
#include "tools/local_storage/local_storage_windows.h"

#include <limits>

namespace {
LocalStorageInterface *g_interface = nullptr;
}

Task<void> LocalStorage::init()
{
    switch (Platform::current()) {
    case PlatformKind::Android:
    case PlatformKind::IOS:
    case PlatformKind::MacOS:
        // Android, iOS and macOS share the preferences-file backend; every other platform falls to
        // the JSON-file backend below.
        g_interface = &LocalStorageAndroid::instance();
        break;
    default:
        // Windows, and the desktops without a store of their own (Linux).
        g_interface = &LocalStorageWindows::instance();
        break;
    }
    co_await g_interface->init();
}

LocalStorageInterface *LocalStorage::localStorageInterface() { return g_interface; }

QString LocalStorage::getString(const QString &key)
{
    if (!g_interface)
        return {};
    const auto v = g_interface->value(key);
    // A value stored as a number or boolean reads as "" here rather than being converted to text.
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

bool LocalStorage::getBool(const QString &key)
{
    if (!g_interface)
        return false;
    const auto v = g_interface->value(key);
    return v && v->is_boolean() && v->get<bool>();
}

qint64 LocalStorage::getInt(const QString &key)
{
    if (!g_interface)
        return 0;
    const auto v = g_interface->value(key);
    if (!v || !v->is_number())
        return 0;
    // The file may hold any number: one outside the integer range reads as 0
    // rather than as an undefined conversion.
    if (v->is_number_unsigned())
        return v->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()) ? qint64(v->get<quint64>()) : 0;
    // Example: 18446744073709551615 is unsigned and above 9223372036854775807, so the branch above
    // yields 0; a signed integer such as -5 is returned as it is.
    if (v->is_number_integer())
        return v->get<qint64>();
    // Only a floating value reaches this line; when truncateToInteger gives no value, 0 is
    // returned.
    return json_detail::truncateToInteger(v->get<double>()).value_or(0);
}

// hasKey is the only way to tell a stored false, 0 or "" apart from a missing key, because the
// getters return the same defaults for both.
bool LocalStorage::hasKey(const QString &key) { return g_interface && g_interface->value(key).has_value(); }

bool LocalStorage::setString(const QString &key, const QString &value)
{
    // The text is stored as a JSON string, so getBool and getInt on this key return false and 0.
    return g_interface && g_interface->setValue(key, value.toStdString());
}
bool LocalStorage::setBool(const QString &key, bool value) { return g_interface && g_interface->setValue(key, value); }
bool LocalStorage::setInt(const QString &key, qint64 value) { return g_interface && g_interface->setValue(key, value); }
bool LocalStorage::remove(const QString &key) { return g_interface && g_interface->remove(key); }

void LocalStorage::resetForTesting()
{
    // Clearing the pointer and both singletons lets a test call init again and start from an empty
    // store.
    g_interface = nullptr;
    LocalStorageWindows::instance().resetForTesting();
    LocalStorageAndroid::instance().resetForTesting();
}
