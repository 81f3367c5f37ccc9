#include "generated/json/base/json_convert_content.h"

#include "generated/json/base/entity_registry.h"

#include <cstdio>

namespace json_detail {
QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(value.dump());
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
    return ok ? std::optional<double>(v) : std::nullopt;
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

JsonConvert::JsonConvert() : convertFuncMap(entityRegistry()) {}
