#pragma once
#include <QString>
#include <functional>
#include <map>

// Passes every URL of the client's own scheme that reaches the running client
// (from the system, from a second start, from the command line) to the
// registered listeners, in registration order.
class UrlSchemeHandler {
public:
    using Listener = std::function<void(const QString &url)>;

    static UrlSchemeHandler &instance();

    int addListener(Listener listener);
    void removeListener(int id);
    void deliver(const QString &url);

    void resetForTesting();

private:
    std::map<int, Listener> m_listeners;
    int m_nextId = 0;
};
