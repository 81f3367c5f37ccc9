/*
 * Keeps a stack of route entries, each with its arguments and a unique id, and lets callers of
 * toNamed await the value passed when their entry is popped. Results live in a map keyed by id;
 * popTop fills it, and the awaiting coroutine erases its entry once it has read the value.
 */
#include "router/navigator.h"

#include "router/app_pages.h"

Navigator &Navigator::instance()
{
    static Navigator navigator;
    return navigator;
}

QStringList Navigator::routes() const
{
    QStringList list;
    for (const Entry &e : m_stack)
        list << e.route;
    return list;
}

QString Navigator::currentRoute() const { return m_stack.isEmpty() ? QString() : m_stack.last().route; }

QVariantMap Navigator::arguments(int index) const
{
    return index >= 0 && index < m_stack.size() ? m_stack[index].arguments : QVariantMap{};
}

Task<QVariant> Navigator::toNamed(const QString &route, const QVariantMap &arguments)
{
    const int id = ++m_nextId;
    m_stack.push_back({route, arguments, id});
    // The result slot exists before the signals, so a pop triggered from a handler still finds it,
    // and await_ready then skips suspension.
    m_results[id] = {};
    emit routePushed(route);
    emit routesChanged();

    struct Awaiter {
        Navigator *self;
        int id;
        bool await_ready() const { return self->m_results[id].done; }
        void await_suspend(std::coroutine_handle<> h) { self->m_results[id].waiter = h; }
        QVariant await_resume()
        {
            QVariant result = self->m_results[id].result;
            self->m_results.erase(id);
            return result;
        }
    };
    co_return co_await Awaiter{this, id};
}

void Navigator::popTop(const QVariant &result)
{
    const Entry top = m_stack.takeLast();
    emit routePopped(top.route);
    auto it = m_results.find(top.id);
    if (it != m_results.end()) {
        it->second.result = result;
        it->second.done = true;
        // Exchanging the handle out makes the coroutine resume only once. Entries pushed by
        // offAllNamed or resetForTesting have no slot and are skipped.
        if (auto waiter = std::exchange(it->second.waiter, {}))
            waiter.resume();
    }
}

void Navigator::back(const QVariant &result)
{
    // The root entry is never popped here.
    if (m_stack.size() <= 1)
        return;
    popTop(result);
    emit routesChanged();
}

void Navigator::until(const QString &route)
{
    if (!routes().contains(route))
        return;
    bool changed = false;
    // Popping stops at the topmost entry with that route and never goes below the root.
    while (m_stack.size() > 1 && m_stack.last().route != route) {
        popTop({});
        changed = true;
    }
    if (changed)
        emit routesChanged();
}

void Navigator::offAllNamed(const QString &route, const QVariantMap &arguments)
{
    // Pending toNamed calls on the cleared entries resume with a null QVariant.
    while (!m_stack.isEmpty())
        popTop({});
    m_stack.push_back({route, arguments, ++m_nextId});
    emit routePushed(route);
    emit routesChanged();
}

void Navigator::resetForTesting(const QString &root)
{
    // Clears the stack without resuming waiters and without emitting any signal.
    m_stack.clear();
    m_results.clear();
    m_stack.push_back({root, {}, ++m_nextId});
}

QString Navigator::viewUrl(const QString &route) const { return AppPages::viewFor(route); }
