/*
 * Writes an ordered JSON object as TOML text for the core's configuration. Each table emits its
 * plain keys first, then its sub-tables and arrays of tables under full dotted headers, recursing
 * into each. Texts and odd keys go through one escaping routine. Anything TOML cannot hold throws
 * TomlWriteError before the text is returned.
 */
#include "connection/toml_writer.h"

#include <cmath>
#include <string>

namespace {
bool isBareKey(const std::string &key)
{
    // An empty key is not bare, so it is written quoted.
    if (key.empty())
        return false;
    for (const char c : key) {
        const bool bare = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!bare)
            return false;
    }
    return true;
}

std::string basicString(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char ch : text) {
        // Read as unsigned so bytes at or above 0x80 do not compare as negative and fall into the
        // control-character branch.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch; // UTF-8 bytes pass through unchanged
            }
        }
    }
    out += '"';
    return out;
}

std::string keyText(const std::string &key) { return isBareKey(key) ? key : basicString(key); }

bool isTableArray(const Json &value)
{
    // An empty array is not a table array, so it is written inline as "[]".
    if (!value.is_array() || value.empty())
        return false;
    bool objects = false;
    bool others = false;
    // Nulls count as other values, so an array of objects with a null in it throws the mixing
    // error.
    for (const Json &element : value)
        (element.is_object() ? objects : others) = true;
    if (objects && others)
        throw TomlWriteError("an array mixes tables with other values");
    return objects;
}

std::string scalarText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return basicString(value.get<std::string>());
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return value.dump();
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // NaN and infinities are caught before dump, because TOML has its own spellings for them.
        if (std::isnan(d))
            return "nan";
        if (std::isinf(d))
            return d > 0 ? "inf" : "-inf";
        std::string text = value.dump();
        // TOML wants a fraction or an exponent on every float.
        if (text.find_first_of(".eE") == std::string::npos)
            text += ".0";
        return text;
    }
    case Json::value_t::array: {
        std::string text = "[";
        bool first = true;
        // Arrays nest inline through recursion. Only nulls and objects are refused inside them; an
        // array of objects never reaches here, because writeTable treats it as a table array.
        for (const Json &element : value) {
            if (element.is_null())
                throw TomlWriteError("an array holds a null");
            if (element.is_object())
                throw TomlWriteError("an inline array holds a table");
            text += first ? "" : ", ";
            text += scalarText(element);
            first = false;
        }
        return text + "]";
    }
    default:
        // Reached for value types with no TOML form, such as binary. Top-level nulls never get
        // here, because writeTable skips them.
        throw TomlWriteError(std::string("no TOML form for a ") + value.type_name());
    }
}

std::string headerPath(const std::string &parent, const std::string &key)
{
    // A header names the full path from the root, quoting each key as needed. For example, key "x
    // y" under "a" gives a."x y".
    return parent.empty() ? keyText(key) : parent + "." + keyText(key);
}

void writeTable(const Json &table, const std::string &path, std::string &out)
{
    // Plain values must come before any header, since TOML assigns every key after a header to
    // that table. For example, {"a":1,"b":{"c":2},"d":3} writes "a = 1", "d = 3", then "[b]" and
    // "c = 2".
    for (const auto &[key, value] : table.items()) {
        if (value.is_null() || value.is_object() || isTableArray(value))
            continue;
        out += keyText(key) + " = " + scalarText(value) + "\n";
    }
    for (const auto &[key, value] : table.items()) {
        if (value.is_object()) {
            const std::string sub = headerPath(path, key);
            // Every object gets its header, even an empty one, so the table still exists in the
            // output.
            out += "\n[" + sub + "]\n";
            writeTable(value, sub, out);
        } else if (isTableArray(value)) {
            const std::string sub = headerPath(path, key);
            for (const Json &element : value) {
                // Each element starts a new [[path]] entry, and its own sub-tables are named under
                // the same path.
                out += "\n[[" + sub + "]]\n";
                writeTable(element, sub, out);
            }
        }
    }
}
} // namespace

QString TomlWriter::write(const Json &document)
{
    if (!document.is_object())
        throw TomlWriteError("a TOML document is a table");
    std::string out;
    writeTable(document, std::string(), out);
    // When the root has no plain values, the text would begin with the blank line placed before
    // the first header.
    if (out.starts_with('\n'))
        out.erase(0, 1);
    return QString::fromStdString(out);
}

// toStdString gives UTF-8, which basicString passes through byte for byte.
QString TomlWriter::quoted(const QString &text) { return QString::fromStdString(basicString(text.toStdString())); }
