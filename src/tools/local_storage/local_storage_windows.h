#pragma once
#include "tools/local_storage/local_storage_interface.h"

// The JSON-file store ("config_sp.json" in the configuration directory), used
// on Windows and on Linux desktops. The whole map lives in memory and is
// written whole, atomically, on every change.
class LocalStorageWindows : public LocalStorageInterface {
public:
    static LocalStorageWindows &instance();

    Task<void> init() override;
    std::optional<Value> value(const QString &key) const override;
    bool setValue(const QString &key, const Value &value) override;
    bool remove(const QString &key) override;

    void resetForTesting();

private:
    bool persist();
    QString dataFile();

    Value m_cachedPreferences = Value::object();
    QString m_dataFile;
};
