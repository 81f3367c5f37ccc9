#pragma once
#include "tools/local_storage/local_storage_interface.h"

#include <QString>
#include <memory>

class QSettings;

// The store of macOS, iOS and Android: the platform's preferences store. On
// these machines a QSettings file stands in for it. A copy of every entry is
// loaded at init and reads are served from it.
class LocalStorageAndroid : public LocalStorageInterface {
public:
    static LocalStorageAndroid &instance();
    ~LocalStorageAndroid() override;

    Task<void> init() override;
    std::optional<Value> value(const QString &key) const override;
    bool setValue(const QString &key, const Value &value) override;
    bool remove(const QString &key) override;

    static QString preferencesFile();
    void resetForTesting();

private:
    std::unique_ptr<QSettings> m_prefs;
    Value m_cache = Value::object();
};
