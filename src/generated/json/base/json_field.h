#pragma once
// Field kinds of the service's entity records.
//   std::optional<T>  an optional field: empty (JSON null) until set.
//   Required<T>       a required field: unset until set; reading it or encoding
//                     the record while it is unset fails with FieldNotInitializedError.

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
    {
    }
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
