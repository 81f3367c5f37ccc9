/*
 * Turns QNetworkInformation notices into named network kinds and a debounce timer. Each change
 * calls the subclass's logChange and react at once. It then replaces the single-shot settle timer,
 * so only the last change in a burst reaches logSettled.
 */
#include "connection/network_watch.h"

#include "tools/logger/logger_manager.h"

#include <QNetworkInformation>

namespace {
QString kindOf(const QNetworkInformation &info)
{
    // Unreachability wins over the medium: a disconnected Wi-Fi adapter reports "none", not
    // "wifi".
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

void NetworkWatch::listenNetwork()
{
    // m_tried is set before the backend is loaded, so a system without a backend is logged once
    // and never retried.
    if (m_tried)
        return;
    m_tried = true;
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        writeOperationLog(QStringLiteral("listenNetwork: no network-change notices on this system"), LogLevel::error);
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    writeOperationLog(QStringLiteral("listenNetwork: ") + info->backendName());
    // Both signals share one handler that reads the current state from info, so a change seen
    // through either signal yields the same kind.
    const auto changed = [this, info] { onNetworkChanged(kindOf(*info)); };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, changed);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, this, changed);
}

void NetworkWatch::onNetworkChanged(const QString &kind)
{
    logChange(kind);
    react();
    // An existing timer means the previous change has not settled yet.
    if (m_pending)
        logRestart();
    // Replacing the unique_ptr destroys the old timer, and with it the old connection, so its
    // timeout never fires. For example, with changes at 0 s and 2 s and 6000 ms settling,
    // logSettled runs once, at 8 s, with the second kind.
    m_pending = std::make_unique<QTimer>();
    m_pending->setSingleShot(true);
    QObject::connect(m_pending.get(), &QTimer::timeout, this, [this, kind] {
        logSettled(kind);
        m_pending.release()->deleteLater(); // not from inside its own signal
    });
    m_pending->start(m_settleMs);
}

void NetworkWatch::resetForTesting()
{
    // Destroying a pending timer drops its settle log.
    m_pending.reset();
    m_settleMs = settleMs;
}
