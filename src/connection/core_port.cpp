/*
 * Reads the mixed port from the current pick-up point configuration and probes it with a blocking
 * TCP connect to localhost, run through ThreadUtils::run so the awaiting thread is not held.
 * waitUntilOpen repeats those probes until one succeeds, the deadline passes, or a caller's
 * condition turns false.
 */
#include "connection/core_port.h"

#include "common/async.h"
#include "common/thread_utils.h"
#include "connection/connect_utils.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <chrono>

std::optional<quint16> CorePort::configured()
{
    const auto &config = ConnectUtils::currentPickUpPointConfig;
    const std::optional<qint64> port = config ? config->mixedPort : std::nullopt;
    // A missing configuration, a missing field or a value such as 0 or 70000 all give none, so an
    // out-of-range number is never narrowed into a wrong port.
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return quint16(*port);
}

Task<bool> CorePort::accepts(quint16 port)
{
    auto probe = [port] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(300);
    };
    co_return co_await ThreadUtils::run(std::move(probe));
}

Task<bool> CorePort::waitUntilOpen(quint16 port, int waitMs, std::function<bool()> alive, std::function<bool()> wanted)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!alive())
            co_return false;
        const bool open = co_await accepts(port);
        // Checked again after the probe, because a stop may have come while the connection attempt
        // ran.
        if (!wanted())
            co_return false;
        if (open)
            co_return true;
        co_await delay(100);
        if (!wanted())
            co_return false;
    }
    co_return false;
}
