#pragma once
#include "common/task.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The key-value store of settings and remembered values. Values are texts,
// booleans and integers; reads are served from memory.
class LocalStorageInterface {
public:
    using Value = nlohmann::ordered_json;
    virtual ~LocalStorageInterface() = default;

    virtual Task<void> init() = 0;
    virtual std::optional<Value> value(const QString &key) const = 0;
    // Changes the value in memory and persists it; false when persisting failed
    // (the value still lives in memory until the client ends).
    virtual bool setValue(const QString &key, const Value &value) = 0;
    virtual bool remove(const QString &key) = 0;
};
