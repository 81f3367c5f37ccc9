/*
 * Holds the out-of-line helpers that the conversion templates in the header call. They turn a
 * value into text, parse that text as an integer or a finite real, and truncate reals into qint64
 * range. They also build the not-a-map error and print conversion failures. The file defines the
 * JsonConvert singleton and its decoder registration too.
 */
#include "generated/json/base/json_convert_content.h"


#include <cmath>
#include <cstdio>

namespace json_detail {
QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Numbers and other values use the compact dump, so 3.5 gives "3.5"; invalid UTF-8 is replaced
    // instead of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> parseReal(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> truncateToInteger(double value)
{
    // Both bounds are exact powers of two, so the comparison is exact.
    constexpr double lowest = -9223372036854775808.0;
    // Trace: 9.3e18 is at or above 2^63 and gives none, while -7.9 truncates to -7.
    constexpr double beyondMax = 9223372036854775808.0;
    if (!std::isfinite(value) || value < lowest || value >= beyondMax)
        return std::nullopt;
    return qint64(std::trunc(value));
}

std::runtime_error notAMap(const Json &value)
{
    return std::runtime_error("type '" + std::string(value.type_name()) +
                              "' is not a subtype of type 'Map<String, dynamic>'");
}

void printConvertFailure(const char *typeName, const std::string &error)
{
    std::fprintf(stderr, "asT<%s> %s\n", typeName, error.c_str());
}
} // namespace json_detail

JsonConvert &JsonConvert::instance()
{
    static JsonConvert convert;
    return convert;
}

// Replaces the whole table, so any earlier registration is dropped.
void JsonConvert::registerEntities(std::map<std::string, FromJson> decoders) { convertFuncMap = std::move(decoders); }

QString jsonText(const Json &json)
{
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}
