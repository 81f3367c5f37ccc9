/*
 * Turns the stored device records into the maps the view's rows read, and links the list to its
 * change signal. A missing name gives an empty string, and a missing current flag gives false.
 */
#include "page/device_list/device_list_state.h"

#include "internationalization/message.h"
#include "tools/utils.h"

DeviceListState::DeviceListState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(deviceList, this, &DeviceListState::deviceListChanged));
}

QVariantList DeviceListState::rows() const
{
    QVariantList rows;
    for (const DeviceListResponseData &device : deviceList()) {
        // A record without a sign-in time shows no age rather than a made-up one.
        const QString age = device.loginDate.isSet() ? Utils::calLastSignIn(*device.loginDate) : QString();
        rows.append(QVariantMap{
            {QStringLiteral("name"), device.name.isSet() ? *device.name : QString()},
            {QStringLiteral("loggedTime"), age.isEmpty() ? QString() : Messages::tr(QStringLiteral("loggedTime"), {age})},
            {QStringLiteral("isCurrent"), device.isCurrent.value_or(false)},
        });
    }
    return rows;
}
