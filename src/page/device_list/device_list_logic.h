#pragma once
#include "common/task.h"
#include "page/device_list/device_list_state.h"

#include <QObject>

// Controller of the device list: loads the account's devices and removes
// other devices from the account (the service then signs them out).
class DeviceListLogic : public QObject {
    Q_OBJECT

public:
    explicit DeviceListLogic(QObject *parent = nullptr);

    DeviceListState &state() { return *m_state; }

    Q_INVOKABLE void onReady();
    Task<void> getDeviceList();
    Task<void> removeDevice(DeviceListResponseData device);
    // The remove icon of row `index`: asks first; this device has no icon.
    Q_INVOKABLE void tapRemove(int index);

    // The first record with this device's code is marked current and moved
    // to the front; every other record is not current.
    static QList<DeviceListResponseData> ordered(QList<DeviceListResponseData> devices, const QString &deviceId);

private:
    DeviceListState *m_state;
};
