#pragma once
// Field kinds of the service's entity records.
//
//   std::optional<T> x;          an optional field: empty until set; encoded as
//                                JSON null while empty.
//   std::optional<T> x = v;      an optional field with a default: holds v from
//                                the moment the record is created; decoding
//                                replaces it only when the answer carries a
//                                convertible value, and code may still clear it
//                                (it is then encoded as null like any optional).
//   Required<T> x;               a required field: unset until set; reading it,
//                                or encoding the record while it is unset,
//                                throws FieldNotInitializedError.
//
// T is QString for texts, qint64 for integers, double for reals, bool, Json for
// map-typed fields (a JSON object), another entity, or a QList of one of these.
// A plain member (no optional, no Required) is also accepted and always encoded
// with its value; the records of the service do not need it.
//
// Member names: the JSON key itself when it is a C++ identifier ("ZNodeCode",
// "user_uuid", "endIP"; the user record's "ID" is the one exception, `id`),
// otherwise the key in lower camel case ("mixed-port" -> mixedPort).

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

using Json = nlohmann::ordered_json;

class FieldNotInitializedError : public std::logic_error {
public:
    explicit FieldNotInitializedError(const std::string &key)
        : std::logic_error(key.empty() ? "LateInitializationError: Field has not been initialized."
                                       : "LateInitializationError: Field '" + key + "' has not been initialized.")
        , m_key(key)
    {
    }

    // The JSON key of the field, when known ("" for a read through Required).
    const std::string &key() const { return m_key; }

private:
    std::string m_key;
};

template <typename T>
class Required {
public:
    using value_type = T;
    Required() = default;
    Required(T v) : m_value(std::move(v)) {}
    Required &operator=(T v)
    {
        m_value = std::move(v);
        return *this;
    }

    bool isSet() const { return m_value.has_value(); }
    const T &value() const
    {
        if (!m_value)
            throw FieldNotInitializedError("");
        return *m_value;
    }
    T &value()
    {
        if (!m_value)
            throw FieldNotInitializedError("");
        return *m_value;
    }
    const T &operator*() const { return value(); }
    T &operator*() { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    void reset() { m_value.reset(); }

    bool operator==(const Required &other) const = default;

private:
    std::optional<T> m_value;
};

// One field of an entity: its JSON key and the member that holds it.
template <typename Class, typename Member>
struct FieldDesc {
    const char *key;
    Member Class::*member;
};

template <typename Class, typename Member>
constexpr FieldDesc<Class, Member> field(const char *key, Member Class::*member)
{
    return {key, member};
}
