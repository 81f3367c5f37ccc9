#pragma once
#include "generated/json/base/json_field.h"

#include <QString>
#include <stdexcept>

class TomlWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Our own small TOML writer for the core's configuration file. It takes an
// ordered JSON tree so that keys come out in the order they were put in
// (general TOML libraries sort or regroup them).
//
// Layout of every table: its plain values (texts, numbers, booleans, arrays
// of those) in their order, then its sub-tables as [a.b] and its lists of
// objects as [[a.b]], in their order. A null value is left out, since TOML
// has no null. Every text is written as a basic string with quotes,
// backslashes and control characters escaped, so no value can end its line
// and start a key of its own; a key that is not a bare key is quoted the same
// way.
//
// Throws TomlWriteError for what TOML cannot hold: a document that is not an
// object, a null inside an array, or an array mixing objects with other values.
class TomlWriter {
public:
    static QString write(const Json &document);

    // `text` as a TOML basic string, quotes included.
    static QString quoted(const QString &text);
};
