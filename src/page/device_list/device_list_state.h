#pragma once
#include "common/observable.h"
#include "module/device_list_response_entity.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <vector>

// State of the device list: this device first, then the others in the
// service's order. The view reads rows {name, loggedTime, isCurrent}.
class DeviceListState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY deviceListChanged)

public:
    explicit DeviceListState(QObject *parent = nullptr);

    Observable<QList<DeviceListResponseData>> deviceList;

    QVariantList rows() const;

signals:
    void deviceListChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
