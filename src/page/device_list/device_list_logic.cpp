/*
 * Loads the account's devices, marks this device as current and moves it to the front, and removes
 * another device after a confirm dialog. getDeviceList fetches and parses the list, awaits this
 * device's id, then stores the reordered list in the state. removeDevice sends one numeric id with
 * the session token and reloads on success. A QPointer guards each resume, because the controller
 * can be destroyed while a request is in flight.
 */
#include "page/device_list/device_list_logic.h"

#include "internationalization/message.h"
#include "network/request/client_user_api.h"
#include "network/request/device_api.h"
#include "session/user_utils.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"

#include <QPointer>

DeviceListLogic::DeviceListLogic(QObject *parent) : QObject(parent), m_state(new DeviceListState(this)) {}

void DeviceListLogic::onReady() { getDeviceList().detach(); }

Task<void> DeviceListLogic::getDeviceList()
{
    // Taken before the first await; it is checked only after the last one, where the state is
    // written.
    QPointer<DeviceListLogic> self(this);
    DialogUtils::showLoading();
    const NetResponse response = co_await DeviceApi::instance().getDeviceList();
    DialogUtils::dismissDialog();
    if (!response.isSuccess()) {
        // The list on screen stays as it was.
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    QList<DeviceListResponseData> devices;
    try {
        // A missing data payload parses as an empty Json; an unreadable payload throws, is logged
        // and leaves the list unchanged.
        const auto entity = DeviceListResponseEntity::fromJson(response.data.value_or(Json()));
        devices = entity.data.isSet() ? *entity.data : QList<DeviceListResponseData>{};
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("device list unreadable: ") + QString::fromUtf8(e.what()));
        ToastUtils::show(QStringLiteral("error"));
        co_return;
    }
    const QString deviceId = co_await DeviceUtils::getDeviceId();
    if (self)
        self->m_state->deviceList = ordered(std::move(devices), deviceId);
}

QList<DeviceListResponseData> DeviceListLogic::ordered(QList<DeviceListResponseData> devices, const QString &deviceId)
{
    qsizetype current = -1;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        // The client decides which entry is this device, whatever the service marked.
        const bool isThis = current < 0 && devices[i].code.isSet() && *devices[i].code == deviceId;
        devices[i].isCurrent = isThis;
        if (isThis)
            current = i;
    }
    // Example: this device at index 2 of [A,B,C] gives [C,A,B]; at index 0, or when no record
    // matches, the order stays.
    if (current > 0)
        devices.move(current, 0);
    return devices;
}

Task<void> DeviceListLogic::removeDevice(DeviceListResponseData device)
{
    bool isNumber = false;
    // An unset or non-numeric id leaves isNumber false: "12" gives 12, while "12a" is refused.
    const qint64 deviceId = device.deviceID.isSet() ? device.deviceID->toLongLong(&isNumber) : 0;
    if (!isNumber) {
        writeOperationLog(QStringLiteral("device without a device number; not removed"));
        ToastUtils::show(QStringLiteral("error"));
        co_return;
    }
    QPointer<DeviceListLogic> self(this);
    // Locals, not temporaries, in the awaited call (see the compiler notes).
    QString token = UserUtils::getToken();
    QString flag = QStringLiteral("xtoken");
    QList<qint64> deviceIds{deviceId};
    DialogUtils::showLoading();
    const NetResponse response = co_await ClientUserApi::instance().removeDeviceWithBaseToken(
        std::move(token), std::move(flag), std::move(deviceIds));
    DialogUtils::dismissDialog();
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    // The reload runs only while the controller still exists, and it shows its own loading dialog.
    if (self)
        co_await self->getDeviceList();
}

void DeviceListLogic::tapRemove(int index)
{
    const QList<DeviceListResponseData> &devices = m_state->deviceList();
    // Out-of-range rows and the current device are ignored, so this device cannot remove itself.
    if (index < 0 || index >= devices.size() || devices[index].isCurrent.value_or(false))
        return;
    QPointer<DeviceListLogic> self(this);
    // Copied so the dialog callback keeps the row even if the list is replaced before the user
    // confirms.
    const DeviceListResponseData device = devices[index];
    DialogUtils::showConfirmDialog({}, [self, device] {
        if (self)
            self->removeDevice(device).detach();
    }, QString(), Messages::tr(QStringLiteral("offlineConfirm")));
}
