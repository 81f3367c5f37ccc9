/*
 * Builds analytics events and passes each to FirebaseUtils::setEvent as a name plus a parameter
 * map. Events whose parameters need an awaited device lookup go through sendGuarded, which runs a
 * builder coroutine and drops the event if the builder throws. The others set their event
 * directly, with no suspension before it. Parameters from the signed-in user come from userField,
 * and the network kind from networkConnectionKind, which maps the QNetworkInformation backend's
 * state to a short word.
 */
#include "session/event_utils.h"

#include "common/date_time_text.h"
#include "tools/device_utils.h"
#include "tools/firebase_utils.h"
#include "session/user_utils.h"

#include <QNetworkInformation>

namespace {
// Reads one optional string member of the stored user record through a pointer to member, e.g.
// &UserInfoResponseData::email. Returns "unknown" both when no record is held and when that member
// is unset, so the key is always present in the event.
QString userField(const std::optional<QString> UserInfoResponseData::*member)
{
    const auto &user = UserUtils::userModule().value();
    if (!user || !((*user).*member))
        return QStringLiteral("unknown");
    return *((*user).*member);
}

// Sends an event whose parameters are gathered asynchronously; a failure while
// gathering loses only this event.
template <typename Build>
Task<void> sendGuarded(QString name, Build build)
{
    try {
        // build is taken by value, so the builder lambda and its captures live in this coroutine's
        // frame while build() runs. setEvent is reached only after every parameter is gathered; an
        // exception from the builder skips it and is swallowed below.
        const QVariantMap parameters = co_await build();
        FirebaseUtils::setEvent(name, parameters);
    } catch (...) {
    }
}
} // namespace

QString EventUtils::networkConnectionKind()
{
    // The default backend is loaded only when none is active, so later calls reuse it. If loading
    // fails, instance() stays null and the kind is "other".
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    auto *info = QNetworkInformation::instance();
    if (!info)
        return QStringLiteral("other");
    // Reachability is checked before the medium, so a WiFi adapter with no connection reports
    // "none".
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return QStringLiteral("none");
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi: return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular: return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Ethernet: return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::Bluetooth: return QStringLiteral("bluetooth");
    default: return QStringLiteral("other");
    }
}

Task<void> EventUtils::setAppLaunchEvent()
{
    // The name and the builder are locals: GCC 12 can destroy a temporary made
    // in the operand of a co_await twice.
    const QString name = QStringLiteral("app_launch");
    auto build = []() -> Task<QVariantMap> {
        // The timestamp is taken before the device id is awaited, so it marks when the builder
        // started.
        QVariantMap p{{"timestamp", DateTimeText::display()}};
        const QString deviceCode = co_await DeviceUtils::getDeviceId();
        p.insert("deviceCode", deviceCode);
        co_return p;
    };
    co_await sendGuarded(name, std::move(build));
}

Task<void> EventUtils::setSignInEvent()
{
    // The name and the builder are locals: GCC 12 can destroy a temporary made
    // in the operand of a co_await twice.
    const QString name = QStringLiteral("user_sign_in");
    auto build = []() -> Task<QVariantMap> {
        // The user fields are read before suspending on the OS lookup, so they reflect the record
        // held when the builder starts.
        QVariantMap p{{"timestamp", DateTimeText::display()},
                      {"email", userField(&UserInfoResponseData::email)},
                      {"deviceCode", userField(&UserInfoResponseData::uuid)}};
        const QString deviceOs = co_await DeviceUtils::getDeviceOs();
        p.insert("deviceOs", deviceOs);
        co_return p;
    };
    co_await sendGuarded(name, std::move(build));
}

Task<void> EventUtils::setSignUpEvent()
{
    // No awaited lookup is needed, so the event is set straight away rather than through
    // sendGuarded.
    FirebaseUtils::setEvent(QStringLiteral("user_register"), {{"timestamp", DateTimeText::display()},
                                                              {"email", userField(&UserInfoResponseData::email)},
                                                              {"deviceCode", userField(&UserInfoResponseData::uuid)}});
    co_return;
}

Task<void> EventUtils::setSignOutEvent(QString email)
{
    FirebaseUtils::setEvent(QStringLiteral("user_sign_out"), {{"timestamp", DateTimeText::display()}, {"email", email}});
    co_return;
}

Task<void> EventUtils::setStartAccelerateEvent()
{
    FirebaseUtils::setEvent(QStringLiteral("start_accelerate"),
                            {{"timestamp", DateTimeText::display()}, {"mode", "smart"}, {"success", true}});
    co_return;
}

Task<void> EventUtils::setStopAccelerateEvent()
{
    FirebaseUtils::setEvent(QStringLiteral("stop_accelerate"),
                            {{"timestamp", DateTimeText::display()}, {"mode", "smart"}, {"success", true}});
    co_return;
}

Task<void> EventUtils::setDeviceInfoEvent(QString ip, QString countryCode)
{
    // The name and the builder are locals: GCC 12 can destroy a temporary made
    // in the operand of a co_await twice.
    const QString name = QStringLiteral("device_info");
    // ip and countryCode are captured by value, so the builder keeps its own copies across the
    // suspension.
    auto build = [ip, countryCode]() -> Task<QVariantMap> {
        QVariantMap p{{"app_version", DeviceUtils::versionName()}};
        const QString sysVersion = co_await DeviceUtils::getClientVersion();
        p.insert("sys_version", sysVersion);
        p.insert("email", userField(&UserInfoResponseData::email));
        p.insert("ip", ip);
        p.insert("country_code", countryCode);
        // The network kind is read after the client version has been awaited, so it reflects the
        // state at that point.
        p.insert("network", networkConnectionKind());
        co_return p;
    };
    co_await sendGuarded(name, std::move(build));
}

Task<void> EventUtils::setNetworkErrorEvent(QString url, QString parameters, QString response)
{
    FirebaseUtils::setEvent(QStringLiteral("network_error"), {{"timestamp", DateTimeText::display()},
                                                              {"url", url},
                                                              {"parameters", parameters},
                                                              {"response", response},
                                                              {"network_environment", networkConnectionKind()}});
    co_return;
}

void EventUtils::setTestEvent(const QVariantMap &parameters) { FirebaseUtils::setEvent(QStringLiteral("test"), parameters); }
