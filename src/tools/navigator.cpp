/*
 * Keeps the client's route stack as a list model and pairs each route opened by toNamed with a
 * result slot that its coroutine awaits. Opening builds an entry through the route table, pushes
 * it and suspends until that entry's id has a result. Closing pops entries into a Finished list,
 * and settle then emits routesChanged and resumes the waiting flows. m_results is shared by
 * toNamed, the awaiter and settle.
 */
#include "tools/navigator.h"

#include "tools/logger/logger_manager.h"

#include <QCoreApplication>

Navigator &Navigator::instance()
{
    static Navigator navigator;
    return navigator;
}

// No route table is installed yet, so this root entry gets no view and no logic, no warning is
// logged, and it has no result slot.
Navigator::Navigator() { m_stack.push_back(makeEntry(QStringLiteral("/main"), {})); }

void Navigator::setRouteTable(RouteTable table) { m_table = std::move(table); }

QStringList Navigator::routes() const
{
    QStringList list;
    for (const Entry &e : m_stack)
        list << e.route;
    return list;
}

QString Navigator::currentRoute() const { return m_stack.isEmpty() ? QString() : m_stack.last().route; }

QObject *Navigator::logicOf(const QString &route) const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (it->route == route)
            return it->logic.data();
    }
    return nullptr;
}

QVariantMap Navigator::arguments(int index) const
{
    return index >= 0 && index < m_stack.size() ? m_stack[index].arguments : QVariantMap{};
}

Navigator::Entry Navigator::makeEntry(const QString &route, const QVariantMap &arguments)
{
    // Ids start at 1 and grow by one per entry, so a route opened again still gets a fresh result
    // slot.
    Entry entry{route, arguments, ++m_nextId, {}, {}, {}};
    const RouteSpec spec = m_table ? m_table(route) : RouteSpec{};
    if (spec.view.isEmpty() && m_table)
        writeOperationLog(QStringLiteral("route without a screen: ") + route, LogLevel::warning);
    entry.view = spec.view;
    if (spec.bind) {
        ScreenBinding binding = spec.bind(arguments);
        entry.state = binding.state;
        // Owned by the application object, so a screen still open at the end
        // goes with it rather than outliving it.
        binding.logic->setParent(QCoreApplication::instance());
        // The entry keeps only a QPointer, so it reads null once deleteLater or the application
        // object has destroyed the controller.
        entry.logic = binding.logic.release();
    }
    return entry;
}

void Navigator::push(Entry entry)
{
    const int row = int(m_stack.size());
    beginInsertRows({}, row, row);
    m_stack.push_back(std::move(entry));
    endInsertRows();
}

struct Navigator::ResultAwaiter {
    Navigator *self;
    int id;
    // If settle already filled this slot, the coroutine goes on without suspending.
    bool await_ready() const { return self->m_results[id].done; }
    void await_suspend(std::coroutine_handle<> h) { self->m_results[id].waiter = h; }
    QVariant await_resume()
    {
        QVariant result = self->m_results[id].result;
        // The slot is dropped once read, so m_results holds only open or unread entries.
        self->m_results.erase(id);
        return result;
    }
    ~ResultAwaiter()
    {
        // A frame destroyed while waiting (shutdown) must not be resumed later.
        auto it = self->m_results.find(id);
        if (it != self->m_results.end() && !it->second.done)
            self->m_results.erase(it);
    }
};

Task<QVariant> Navigator::toNamed(QString route, QVariantMap arguments)
{
    Entry entry = makeEntry(route, arguments);
    // The id is read before the entry is moved into the stack.
    const int id = entry.id;
    // The slot must exist before the route can close, since settle skips any id without one and
    // its waiter would never resume.
    m_results[id] = {};
    push(std::move(entry));
    emit routesChanged();
    co_return co_await ResultAwaiter{this, id};
}

void Navigator::popTop(const QVariant &result, Finished &finished)
{
    const int row = int(m_stack.size()) - 1;
    beginRemoveRows({}, row, row);
    const Entry top = m_stack.takeLast();
    endRemoveRows();
    // The view may still be tearing the screen down in this turn of the loop.
    if (top.logic)
        top.logic->deleteLater();
    // The result is only recorded here; delivery waits for settle, after every pop of this call is
    // done.
    finished.emplace_back(top.id, result);
}

void Navigator::settle(Finished finished)
{
    emit routesChanged();
    // Ids are handled in pop order, top entry first; ids without a slot, such as roots made by the
    // constructor, offAllNamed or resetForTesting, are skipped.
    for (auto &[id, result] : finished) {
        auto it = m_results.find(id);
        if (it == m_results.end())
            continue;
        it->second.result = std::move(result);
        it->second.done = true;
        // The waiter is cleared before resuming, so it is resumed at most once; a slot whose flow
        // has not suspended yet keeps done and the result for await_ready.
        if (auto waiter = std::exchange(it->second.waiter, {}))
            waiter.resume();
    }
}

void Navigator::back(const QVariant &result)
{
    // The bottom route is never closed by back.
    if (m_stack.size() <= 1)
        return;
    Finished finished;
    popTop(result, finished);
    settle(std::move(finished));
}

void Navigator::until(const QString &route)
{
    if (!routes().contains(route))
        return;
    Finished finished;
    // With route already on top nothing is popped and settle is skipped, so routesChanged is not
    // emitted.
    while (m_stack.size() > 1 && m_stack.last().route != route)
        popTop({}, finished);
    if (!finished.empty())
        settle(std::move(finished));
}

void Navigator::offAllNamed(const QString &route, const QVariantMap &arguments)
{
    Finished finished;
    // Even the bottom entry is popped, and every popped waiter receives an empty result.
    while (!m_stack.isEmpty())
        popTop({}, finished);
    // The new root is pushed before settle, so resumed flows already see the replaced stack.
    push(makeEntry(route, arguments));
    settle(std::move(finished));
}

int Navigator::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_stack.size()); }

QVariant Navigator::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_stack.size())
        return {};
    const Entry &e = m_stack[index.row()];
    switch (role) {
    case RouteRole: return e.route;
    case ViewRole: return e.view;
    case LogicRole: return QVariant::fromValue(e.logic.data());
    case StateRole: return QVariant::fromValue(e.state.data());
    case ArgumentsRole: return e.arguments;
    case EntryIdRole: return e.id;
    default: return {};
    }
}

QHash<int, QByteArray> Navigator::roleNames() const
{
    // StateRole is exposed to QML as "screenState".
    return {{RouteRole, "route"}, {ViewRole, "view"},           {LogicRole, "logic"},
            {StateRole, "screenState"}, {ArgumentsRole, "arguments"}, {EntryIdRole, "entryId"}};
}

void Navigator::resetForTesting(const QString &root)
{
    Finished finished;
    while (!m_stack.isEmpty())
        popTop({}, finished);
    // Waiters of the entries popped here are not resumed; their slots are simply dropped.
    m_results.clear();
    push(makeEntry(root, {}));
    emit routesChanged();
}
