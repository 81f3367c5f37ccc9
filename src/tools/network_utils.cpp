/*
 * Finds free loopback TCP ports by random draws, each tested with a short-lived listen, and checks
 * interface names for VPN name fragments. A static name list set by tests stands in for the
 * device's own interfaces while it is non-empty.
 */
#include "tools/network_utils.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpServer>

bool NetworkUtils::checkPortEnable(int port)
{
    if (port < 1 || port > 65535)
        return false;
    // Loopback only: the same address the callback server and the core
    // listen on, and nothing is offered to the network while testing.
    QTcpServer probe;
    const bool listening = probe.listen(QHostAddress::LocalHost, quint16(port));
    probe.close();
    return listening;
}

QList<int> NetworkUtils::getAvailablePorts(int count)
{
    QList<int> ports;
    if (count <= 0)
        return ports;
    // span is 39998 - 10000 + 1 = 29999, so bounded(span) yields 0..29998 and the port
    // 10000..39998.
    const int span = randomPortLast - randomPortFirst + 1;
    // For count 3 the loop ends at the third distinct free port or after 600 draws, whichever
    // comes first.
    for (int attempt = 0; attempt < count * attemptsPerPort && ports.size() < count; ++attempt) {
        const int port = randomPortFirst + int(QRandomGenerator::global()->bounded(span));
        if (!ports.contains(port) && checkPortEnable(port))
            ports.append(port);
    }
    return ports;
}

namespace {
QStringList &namesForTesting()
{
    static QStringList names;
    return names;
}
} // namespace

void NetworkUtils::setInterfaceNamesForTesting(QStringList names) { namesForTesting() = std::move(names); }

bool NetworkUtils::isVpnActive(const QStringList &fragments)
{
    QStringList names = namesForTesting();
    if (names.isEmpty()) {
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
            names << i.humanReadableName();
    }
    return containsAny(names, fragments);
}

bool NetworkUtils::containsAny(const QStringList &interfaceNames, const QStringList &fragments)
{
    for (const QString &name : interfaceNames) {
        for (const QString &fragment : fragments) {
            // An empty fragment is contained in every name, so it makes any listed interface
            // match.
            if (name.contains(fragment, Qt::CaseSensitive))
                return true;
        }
    }
    return false;
}
