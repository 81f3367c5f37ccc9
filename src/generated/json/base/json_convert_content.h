#pragma once
// JsonConvert: the one conversion service all decoding of service answers
// goes through, and the generic fromJson/toJson of the entity records.

#include "generated/json/base/json_field.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <map>
#include <type_traits>

namespace json_detail {
template <typename T>
struct IsQList : std::false_type {};
template <typename T>
struct IsQList<QList<T>> : std::true_type { using element = T; };

template <typename T>
struct FieldValue { using type = T; };
template <typename T>
struct FieldValue<std::optional<T>> { using type = T; };
template <typename T>
struct FieldValue<Required<T>> { using type = T; };

template <typename T>
concept Entity = requires { T::className; T::fields(); };

template <typename T>
const char *typeName()
{
    if constexpr (std::is_same_v<T, QString>)
        return "String";
    else if constexpr (std::is_same_v<T, qint64>)
        return "int";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, QDateTime>)
        return "DateTime";
    else if constexpr (std::is_same_v<T, Json>)
        return "Map<String, dynamic>";
    else if constexpr (Entity<T>)
        return T::className;
    else
        return "dynamic";
}

// The value's text form: a number's decimal text, "true"/"false", a string itself.
QString textForm(const Json &value);
std::optional<qint64> parseInteger(const QString &text);
std::optional<double> parseReal(const QString &text);
void printConvertFailure(const char *typeName, const std::string &error);
} // namespace json_detail

class JsonConvert {
public:
    using FromJson = std::function<std::any(const Json &)>;

    static JsonConvert &instance();

    // Entity class name -> that class's fromJson.
    const std::map<std::string, FromJson> convertFuncMap;

    template <typename T>
    std::optional<T> convert(const Json &value) const
    {
        if (value.is_null())
            return std::nullopt;
        if (isExactly<T>(value))
            return exact<T>(value);
        try {
            return _asT<T>(value);
        } catch (const std::exception &e) {
            json_detail::printConvertFailure(json_detail::typeName<T>(), e.what());
            return std::nullopt;
        }
    }

    template <typename T>
    std::optional<QList<T>> convertListNotNull(const Json &value) const
    {
        if (value.is_null())
            return std::nullopt;
        try {
            if (!value.is_array())
                throw std::runtime_error("type '" + std::string(value.type_name()) + "' is not a subtype of type 'List'");
            QList<T> list;
            list.reserve(qsizetype(value.size()));
            for (const Json &element : value) {
                std::optional<T> converted;
                if (!element.is_null())
                    converted = _asT<T>(element);
                if (!converted)
                    throw std::runtime_error("Null check operator used on a null value");
                list.append(std::move(*converted));
            }
            return list;
        } catch (const std::exception &e) {
            json_detail::printConvertFailure(json_detail::typeName<T>(), e.what());
            return QList<T>{};
        }
    }

    // May throw; yields none only where the conversion table says so.
    template <typename T>
    std::optional<T> _asT(const Json &value) const
    {
        const QString text = json_detail::textForm(value);
        if constexpr (std::is_same_v<T, QString>) {
            return text;
        } else if constexpr (std::is_same_v<T, qint64>) {
            if (auto i = json_detail::parseInteger(text))
                return i;
            if (auto d = json_detail::parseReal(text))
                return qint64(*d);
            return std::nullopt;
        } else if constexpr (std::is_same_v<T, double>) {
            if (auto d = json_detail::parseReal(text))
                return d;
            throw std::runtime_error("FormatException: Invalid double: " + text.toStdString());
        } else if constexpr (std::is_same_v<T, bool>) {
            if (text == QLatin1String("0") || text == QLatin1String("1"))
                return text == QLatin1String("1");
            return text == QLatin1String("true");
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!dt.isValid())
                throw std::runtime_error("FormatException: Invalid date format: " + text.toStdString());
            return dt;
        } else if constexpr (std::is_same_v<T, Json>) {
            return value;
        } else if constexpr (json_detail::Entity<T>) {
            if (!value.is_object())
                throw std::runtime_error("type '" + std::string(value.type_name()) +
                                         "' is not a subtype of type 'Map<String, dynamic>'");
            return std::any_cast<T>(convertFuncMap.at(T::className)(value));
        } else {
            static_assert(sizeof(T) == 0, "unimplemented conversion");
        }
    }

private:
    JsonConvert();

    template <typename T>
    static bool isExactly(const Json &value)
    {
        if constexpr (std::is_same_v<T, QString>)
            return value.is_string();
        else if constexpr (std::is_same_v<T, qint64>)
            return value.is_number_integer();
        else if constexpr (std::is_same_v<T, double>)
            return value.is_number_float();
        else if constexpr (std::is_same_v<T, bool>)
            return value.is_boolean();
        else if constexpr (std::is_same_v<T, Json>)
            return value.is_object();
        else
            return false;
    }
    template <typename T>
    static std::optional<T> exact(const Json &value)
    {
        if constexpr (std::is_same_v<T, QString>)
            return QString::fromStdString(value.get<std::string>());
        else if constexpr (std::is_same_v<T, Json>)
            return value;
        else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double> || std::is_same_v<T, bool>)
            return value.get<T>();
        else
            return std::nullopt;
    }
};

inline const JsonConvert &jsonConvert() { return JsonConvert::instance(); }

namespace json_detail {
template <typename T>
Json valueToJson(const T &value)
{
    if constexpr (std::is_same_v<T, QString>)
        return value.toStdString();
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.toString(Qt::ISODateWithMs).toStdString();
    else if constexpr (IsQList<T>::value) {
        Json array = Json::array();
        for (const auto &element : value)
            array.push_back(valueToJson(element));
        return array;
    } else if constexpr (Entity<T>)
        return value.toJson();
    else
        return Json(value);
}

template <typename Member>
void decodeField(Member &member, const Json &value)
{
    using V = typename FieldValue<Member>::type;
    if constexpr (IsQList<V>::value) {
        if (auto list = jsonConvert().template convertListNotNull<typename IsQList<V>::element>(value))
            member = std::move(*list);
    } else {
        if (auto converted = jsonConvert().template convert<V>(value))
            member = std::move(*converted);
    }
}

template <typename Member>
Json encodeField(const Member &member, const char *key)
{
    if constexpr (std::is_same_v<Member, typename FieldValue<Member>::type>) {
        return valueToJson(member); // plain member with a default value
    } else if constexpr (std::is_same_v<Member, std::optional<typename FieldValue<Member>::type>>) {
        return member ? valueToJson(*member) : Json(nullptr);
    } else {
        if (!member.isSet())
            throw FieldNotInitializedError(key);
        return valueToJson(*member);
    }
}
} // namespace json_detail

// Generic decoding: fields in their listed order; unknown keys are ignored.
template <typename T>
T entityFromJson(const Json &json)
{
    T record;
    if (!json.is_object())
        return record;
    std::apply(
        [&](const auto &...desc) {
            (
                [&] {
                    auto it = json.find(desc.key);
                    if (it != json.end())
                        json_detail::decodeField(record.*(desc.member), *it);
                }(),
                ...);
        },
        T::fields());
    return record;
}

// Generic encoding: exactly the listed keys in the listed order.
template <typename T>
Json entityToJson(const T &record)
{
    Json json = Json::object();
    std::apply([&](const auto &...desc) { ((json[desc.key] = json_detail::encodeField(record.*(desc.member), desc.key)), ...); },
               T::fields());
    return json;
}

// Declares fromJson/toJson/toString for an entity whose fields() is defined.
#define TREVO_ENTITY(Class)                                                                                            \
    static constexpr const char *className = #Class;                                                                   \
    static Class fromJson(const Json &json) { return entityFromJson<Class>(json); }                                    \
    Json toJson() const { return entityToJson(*this); }                                                                \
    QString toString() const { return QString::fromStdString(toJson().dump()); }                                       \
    bool operator==(const Class &) const = default;
