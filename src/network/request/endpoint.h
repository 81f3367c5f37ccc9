#pragma once
#include "network/net_client.h"
#include "network/net_url.h"
#include "tools/user_utils.h"

#include <QString>
#include <memory>

// Base of the endpoint classes: an address prefix, computed when the
// process-wide instance is first created.
template <typename Derived>
class Endpoint {
public:
    static Derived &instance()
    {
        static std::unique_ptr<Derived> object;
        if (!object)
            object.reset(new Derived());
        return *object;
    }
    const QString &prefix() const { return m_prefix; }

protected:
    explicit Endpoint(QString prefix) : m_prefix(std::move(prefix)) {}
    QString url(const QString &path) const { return m_prefix + path; }
    static RequestOptions tokenOptions() { return RequestOptions::withToken(UserUtils::getToken()); }

private:
    QString m_prefix;
};

// Decodes the JSON body of an answer as an entity; none when there is no body.
template <typename Entity>
std::optional<Entity> decodeAs(const NetResponse &response)
{
    if (!response.data || response.data->is_null())
        return std::nullopt;
    return Entity::fromJson(*response.data);
}
