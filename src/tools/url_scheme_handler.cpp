/*
 * Keeps listeners in a map keyed by increasing ids, so delivery follows registration order, and
 * hands each delivered URL to them.
 */
#include "tools/url_scheme_handler.h"

#include <vector>

UrlSchemeHandler &UrlSchemeHandler::instance()
{
    static UrlSchemeHandler handler;
    return handler;
}

int UrlSchemeHandler::addListener(Listener listener)
{
    // Pre-increment makes the first id 1, so 0 never names a listener.
    const int id = ++m_nextId;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void UrlSchemeHandler::removeListener(int id) { m_listeners.erase(id); }

void UrlSchemeHandler::deliver(const QString &url)
{
    // A listener may add or remove listeners: walk a snapshot of the ids.
    std::vector<int> ids;
    for (const auto &entry : m_listeners)
        ids.push_back(entry.first);
    for (int id : ids) {
        const auto it = m_listeners.find(id);
        if (it != m_listeners.end()) {
            // The copy keeps the listener alive if it removes itself; ids removed by an earlier
            // listener are skipped.
            const Listener listener = it->second;
            listener(url);
        }
    }
}

void UrlSchemeHandler::resetForTesting() { m_listeners.clear(); }
