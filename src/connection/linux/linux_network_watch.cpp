#include "connection/linux/linux_network_watch.h"

#include "common/date_time_text.h"
#include "connection/linux/linux_core_control.h"
#include "global/global_state.h"
#include "tools/logger/logger_manager.h"

#include <QNetworkInformation>

namespace {
QString kindOf(const QNetworkInformation &info)
{
    if (info.reachability() == QNetworkInformation::Reachability::Disconnected)
        return QStringLiteral("none");
    switch (info.transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::WiFi: return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular: return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Bluetooth: return QStringLiteral("bluetooth");
    default: return QStringLiteral("other");
    }
}
} // namespace

LinuxNetworkWatch &LinuxNetworkWatch::instance()
{
    static LinuxNetworkWatch watch;
    return watch;
}

void LinuxNetworkWatch::listenNetwork()
{
    if (m_tried)
        return;
    m_tried = true;
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        writeOperationLog(QStringLiteral("listenNetwork: no network-change notices on this system"), LogLevel::error);
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    writeOperationLog(QStringLiteral("listenNetwork: ") + info->backendName());
    const auto changed = [this, info] { onNetworkChanged(kindOf(*info)); };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, changed);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, this, changed);
}

void LinuxNetworkWatch::onNetworkChanged(const QString &kind)
{
    writeOperationLog(QStringLiteral("network changed: ") + kind + QStringLiteral("---") + DateTimeText::display());
    LinuxCoreControl *control = LinuxCoreControl::current();
    if (control && GlobalState::instance().isConnected())
        control->recheckCore().detach();
    if (m_pending)
        writeOperationLog(QStringLiteral("network settle timer restarted---") + DateTimeText::display());
    m_pending = std::make_unique<QTimer>();
    m_pending->setSingleShot(true);
    QObject::connect(m_pending.get(), &QTimer::timeout, this, [this, kind] {
        writeOperationLog(QStringLiteral("network settled: ") + kind + QStringLiteral("---") + DateTimeText::display());
        m_pending.release()->deleteLater(); // not from inside its own signal
    });
    m_pending->start(m_settleMs);
}

void LinuxNetworkWatch::resetForTesting()
{
    m_pending.reset();
    m_settleMs = settleMs;
}
