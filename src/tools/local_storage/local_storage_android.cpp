/*
 * Backs the store with an INI QSettings file in the app data folder, holding each value as its
 * JSON text. init loads every entry into an in-memory JSON object, which value() reads. setValue
 * and remove change that object first, then write and sync the file, so after init a read never
 * touches the disk.
 */
#include "tools/local_storage/local_storage_android.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

LocalStorageAndroid &LocalStorageAndroid::instance()
{
    static LocalStorageAndroid storage;
    return storage;
}

LocalStorageAndroid::~LocalStorageAndroid() = default;

QString LocalStorageAndroid::preferencesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/shared_preferences.ini");
}

Task<void> LocalStorageAndroid::init()
{
    m_prefs = std::make_unique<QSettings>(preferencesFile(), QSettings::IniFormat);
    m_cache = Value::object();
    for (const QString &key : m_prefs->allKeys()) {
        // Values are stored as JSON texts so that their type survives.
        const Value decoded = Value::parse(m_prefs->value(key).toString().toStdString(), nullptr, false);
        if (!decoded.is_discarded())
            m_cache[key.toStdString()] = decoded;
    }
    co_return;
}

std::optional<LocalStorageInterface::Value> LocalStorageAndroid::value(const QString &key) const
{
    auto it = m_cache.find(key.toStdString());
    if (it == m_cache.end())
        return std::nullopt;
    return *it;
}

bool LocalStorageAndroid::setValue(const QString &key, const Value &value)
{
    // The cache changes before the m_prefs check, so before init the value can still be read from
    // memory even though false is returned.
    m_cache[key.toStdString()] = value;
    if (!m_prefs)
        return false;
    m_prefs->setValue(key, QString::fromStdString(value.dump()));
    m_prefs->sync();
    // sync() flushes at once, and status() reports an access or format error from that write,
    // which becomes the false result.
    return m_prefs->status() == QSettings::NoError;
}

bool LocalStorageAndroid::remove(const QString &key)
{
    m_cache.erase(key.toStdString());
    if (!m_prefs)
        return false;
    m_prefs->remove(key);
    m_prefs->sync();
    return m_prefs->status() == QSettings::NoError;
}

void LocalStorageAndroid::resetForTesting()
{
    m_prefs.reset();
    m_cache = Value::object();
}
