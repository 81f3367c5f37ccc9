#pragma once
#include "network/net_client.h"
#include "network/net_url.h"

#include <QString>
#include <memory>

// Base of the endpoint classes: a lazily created process-wide instance and the
// path of its service area under the API's base address. The base address is
// read for every call, so a changed environment (another service) applies at once.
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
    QString prefix() const { return NetUrl::baseUrl() + m_area; }

protected:
    explicit Endpoint(QString area) : m_area(std::move(area)) {}
    QString url(const QString &path) const { return prefix() + path; }

    // The signed-in user's record, none when signed out.
    static std::optional<UserInfoResponseData> currentUser()
    {
        const auto &source = NetHooks::current().currentUser;
        return source ? source() : std::nullopt;
    }
    static QString token()
    {
        const auto user = currentUser();
        return user && user->token ? *user->token : QString();
    }
    static RequestOptions tokenOptions() { return RequestOptions::withToken(token()); }

private:
    QString m_area;
};

// Decodes the JSON body of an answer as an entity; none when there is no body.
template <typename Entity>
std::optional<Entity> decodeAs(const NetResponse &response)
{
    if (!response.data || response.data->is_null())
        return std::nullopt;
    return Entity::fromJson(*response.data);
}
