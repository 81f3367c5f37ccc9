/*
 * Keeps every preference in one JSON object mirrored to a JSON file in the configuration
 * directory. init loads that file: an absent or empty file gives an empty store, and an unparsable
 * one is renamed aside. value() reads the object, and each setValue or remove rewrites the whole
 * file through persist(). The path is resolved lazily and cached only once the configuration
 * directory is ready, so a change made earlier returns false but stays in memory.
 */
#include "tools/local_storage/local_storage_windows.h"

#include "common/date_time_text.h"
#include "config/path_constant.h"
#include "tools/file_utils.h"
#include "tools/logger/logger_manager.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

LocalStorageWindows &LocalStorageWindows::instance()
{
    static LocalStorageWindows storage;
    return storage;
}

QString LocalStorageWindows::dataFile()
{
    // While the directory is not ready the path stays empty and is checked again on the next call;
    // once it is set, it is reused without any further check.
    if (m_dataFile.isEmpty() && PathConstant::configDirReady() && !PathConstant::configDirPath().isEmpty())
        m_dataFile = PathConstant::windowsSpFilePath();
    return m_dataFile;
}

Task<void> LocalStorageWindows::init()
{
    m_cachedPreferences = Value::object();
    const QString path = dataFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        co_return;
    const QString text = FileUtils::readFile(path);
    if (text.isEmpty())
        co_return;
    // The parse does not throw: a discarded result, or valid JSON that is not an object such as an
    // array, falls through to the rename below.
    const Value decoded = Value::parse(text.toStdString(), nullptr, false);
    if (decoded.is_object()) {
        m_cachedPreferences = decoded;
        co_return;
    }
    // Unreadable store: start empty but keep the file for inspection.
    const QString kept = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // When the rename fails, the old file stays at the path and is overwritten by the next
    // persist.
    const bool moved = QFile::rename(path, kept);
    writeOperationLog(QStringLiteral("config_sp.json is not valid JSON, starting with an empty store; ") +
                      (moved ? QStringLiteral("the old file is kept as ") + QFileInfo(kept).fileName()
                             : QStringLiteral("the old file could not be moved aside")));
}

std::optional<LocalStorageInterface::Value> LocalStorageWindows::value(const QString &key) const
{
    auto it = m_cachedPreferences.find(key.toStdString());
    if (it == m_cachedPreferences.end())
        return std::nullopt;
    return *it;
}

bool LocalStorageWindows::setValue(const QString &key, const Value &value)
{
    m_cachedPreferences[key.toStdString()] = value;
    return persist();
}

bool LocalStorageWindows::remove(const QString &key)
{
    m_cachedPreferences.erase(key.toStdString());
    return persist();
}

bool LocalStorageWindows::persist()
{
    // persist writes the whole object each time, so one failed write is made good by the next
    // successful change.
    const QString path = dataFile();
    if (path.isEmpty()) {
        writeOperationLog(QStringLiteral("Unable to determine where to write preferences."));
        return false;
    }
    try {
        // The store keeps the remembered password: owner-only, like the user record.
        FileUtils::writeFile(QString::fromStdString(m_cachedPreferences.dump()), path, /*ownerOnly=*/true);
        return true;
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("Error saving preferences to disk: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void LocalStorageWindows::resetForTesting()
{
    m_cachedPreferences = Value::object();
    m_dataFile.clear();
}
