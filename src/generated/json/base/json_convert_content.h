#pragma once
// JsonConvert: the one conversion service all decoding of service answers
// goes through, and the generic fromJson/toJson of the entity records.

#include "generated/json/base/json_field.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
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
// A finite real number, or none (NaN and infinities cannot be written back as JSON).
std::optional<double> parseReal(const QString &text);
// Truncation towards zero; none when the result does not fit a qint64.
std::optional<qint64> truncateToInteger(double value);
std::runtime_error notAMap(const Json &value);
// The diagnostic console line of a failed conversion: "asT<T> <error>".
void printConvertFailure(const char *typeName, const std::string &error);
} // namespace json_detail

class JsonConvert {
public:
    using FromJson = std::function<std::any(const Json &)>;

    static JsonConvert &instance();

    // Entity class name -> that class's fromJson.
    // Decoders of the entity classes by name; the start-up registers them
    // (module/entity_registry), so this base knows no entity class itself.
    std::map<std::string, FromJson> convertFuncMap;
    void registerEntities(std::map<std::string, FromJson> decoders);

    // None for null; the value itself when it already has the field's JSON
    // type; otherwise _asT, with a failure reported on the console as none.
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

    // A list in which every element converts; none for null; an empty list
    // (not none) when the value is not an array or any element fails.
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
                    throw std::runtime_error("element " + std::to_string(list.size()) + " of type '" +
                                             element.type_name() + "' cannot be converted");
                list.append(std::move(*converted));
            }
            return list;
        } catch (const std::exception &e) {
            json_detail::printConvertFailure(json_detail::typeName<T>(), e.what());
            return QList<T>{};
        }
    }

    // May throw; yields none only where the conversion table says so. Texts,
    // numbers and booleans are read from the value's text form.
    template <typename T>
    std::optional<T> _asT(const Json &value) const
    {
        if constexpr (std::is_same_v<T, Json>) {
            // A map-typed field holds a JSON object; anything else is not a map.
            if (!value.is_object())
                throw json_detail::notAMap(value);
            return value;
        } else if constexpr (json_detail::Entity<T>) {
            const auto decoder = convertFuncMap.find(T::className);
            if (decoder == convertFuncMap.end())
                throw std::runtime_error(std::string(T::className) + " unimplemented");
            if (!value.is_object())
                throw json_detail::notAMap(value);
            return std::any_cast<T>(decoder->second(value));
        } else {
            const QString text = json_detail::textForm(value);
            if constexpr (std::is_same_v<T, QString>) {
                return text;
            } else if constexpr (std::is_same_v<T, qint64>) {
                if (auto i = json_detail::parseInteger(text))
                    return i;
                if (auto d = json_detail::parseReal(text))
                    return json_detail::truncateToInteger(*d);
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
            } else {
                static_assert(sizeof(T) == 0, "unimplemented conversion");
            }
        }
    }

private:
    JsonConvert() = default;

    template <typename T>
    static bool isExactly(const Json &value)
    {
        if constexpr (std::is_same_v<T, QString>)
            return value.is_string();
        else if constexpr (std::is_same_v<T, qint64>)
            return value.is_number_integer() &&
                   (!value.is_number_unsigned() ||
                    value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()));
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

// Generic decoding: fields in their listed order; unknown keys are ignored. A
// field whose value is missing or does not convert keeps what it had (empty,
// unset or its default). Anything but an object gives a record with no field
// decoded; nested values are checked by _asT before they get here.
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

// Generic encoding: exactly the listed keys in the listed order, empty optional
// fields as null. Throws FieldNotInitializedError naming the first unset
// required field (nested records included).
template <typename T>
Json entityToJson(const T &record)
{
    Json json = Json::object();
    std::apply([&](const auto &...desc) { ((json[desc.key] = json_detail::encodeField(record.*(desc.member), desc.key)), ...); },
               T::fields());
    return json;
}

// JSON text of an encoded record; invalid UTF-8 inside a carried map value is
// replaced rather than thrown on, so a record can always be shown or stored.
QString jsonText(const Json &json);

// Declares className, fromJson, toJson and value equality for an entity whose
// fields() is defined. Use it directly only for a record with its own text form.
#define TREVO_ENTITY_RECORD(Class)                                                                                     \
    static constexpr const char *className = #Class;                                                                   \
    static Class fromJson(const Json &json) { return entityFromJson<Class>(json); }                                    \
    Json toJson() const { return entityToJson(*this); }                                                                \
    bool operator==(const Class &) const = default;

// An entity whose text form is its JSON text.
#define TREVO_ENTITY(Class)                                                                                            \
    TREVO_ENTITY_RECORD(Class)                                                                                         \
    QString toString() const { return jsonText(toJson()); }
