#pragma once
#include <QList>
#include <QStringList>

// Free local ports for servers the client starts on loopback (the browser
// sign-in callback, the core's listeners on Android), and the other-VPN test.
class NetworkUtils {
public:
    // Lowest and highest port a random search draws from.
    static constexpr int randomPortFirst = 10000;
    static constexpr int randomPortLast = 39998;
    // Draws tried per wanted port before the search gives up.
    static constexpr int attemptsPerPort = 200;

    // Whether a TCP server can listen on this loopback port right now: the
    // port is bound and released again at once. A port outside 1..65535 is
    // never free.
    static bool checkPortEnable(int port);

    // Up to `count` distinct ports, drawn at random from 10000..39998, each of
    // which passed checkPortEnable. The search is bounded: when the range is
    // too crowded it ends after `attemptsPerPort` draws per wanted port and
    // the list is shorter than `count`, so a caller must check its length.
    // Another program may still take a port between the test and its use.
    static QList<int> getAvailablePorts(int count);

    // True when the name of any network interface of this device contains
    // any of the fragments (case-sensitive); false when it lists none.
    static bool isVpnActive(const QStringList &fragments);
    // The test itself, for given interface names.
    static bool containsAny(const QStringList &interfaceNames, const QStringList &fragments);

    // Tests: the interface names this device reports (empty: the real ones).
    static void setInterfaceNamesForTesting(QStringList names);
};
