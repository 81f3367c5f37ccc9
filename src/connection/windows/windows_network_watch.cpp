#include "connection/windows/windows_network_watch.h"

#include "common/date_time_text.h"
#include "connection/windows/windows_core_control.h"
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

WindowsNetworkWatch &WindowsNetworkWatch::instance()
{
    static WindowsNetworkWatch watch;
    return watch;
}

void WindowsNetworkWatch::listenNetwork()
{
    if (m_listening)
        return;
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        writeOperationLog(QStringLiteral("listenNetwork: no network-change notices on this system"), LogLevel::error);
        return;
    }
    m_listening = true;
    QNetworkInformation *info = QNetworkInformation::instance();
    const auto changed = [this, info] { onNetworkChanged(kindOf(*info)); };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, changed);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, this, changed);
}

void WindowsNetworkWatch::onNetworkChanged(const QString &kind)
{
    writeOperationLog(QStringLiteral("网络发生变化：") + kind + QStringLiteral("---") + DateTimeText::display());
    if (WindowsCoreControl *control = WindowsCoreControl::current())
        control->refreshDns().detach();
    if (m_pending) {
        writeOperationLog(QStringLiteral("取消定时任务---") + DateTimeText::display());
        m_pending.reset();
    }
    m_pending = std::make_unique<QTimer>();
    m_pending->setSingleShot(true);
    QObject::connect(m_pending.get(), &QTimer::timeout, this, [this, kind] {
        writeOperationLog(QStringLiteral("curConnectivityResult----") + kind);
        writeOperationLog(QStringLiteral("定时任务执行---") + DateTimeText::display());
        m_pending.release()->deleteLater(); // not from inside its own signal
    });
    m_pending->start(m_settleMs);
}

void WindowsNetworkWatch::resetForTesting()
{
    m_pending.reset();
    m_settleMs = settleMs;
}
