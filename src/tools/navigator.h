#pragma once
#include "common/task.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>

// What opening a route makes: the screen's controller and its state (owned
// by the controller), handed to the view and deleted when the route closes.
struct ScreenBinding {
    std::unique_ptr<QObject> logic;
    QObject *state = nullptr;
};

// One entry of the route table.
struct RouteSpec {
    QString view; // QML view that renders the screen
    std::function<ScreenBinding(const QVariantMap &arguments)> bind;
};

// The route stack of the client, as a list model: one row per open route,
// bottom first. The window's view shows every row and only the top one is
// visible, so what is on screen is always exactly this list. Logic code and
// tests drive it without any window.
//
// Waiting flows are resumed only after the stack has settled, so a flow that
// opens a route on resumption is never undone by the pop that resumed it.
class Navigator : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QStringList routes READ routes NOTIFY routesChanged)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY routesChanged)
    Q_PROPERTY(int depth READ depth NOTIFY routesChanged)

public:
    enum Role { RouteRole = Qt::UserRole + 1, ViewRole, LogicRole, StateRole, ArgumentsRole, EntryIdRole };
    using RouteTable = std::function<RouteSpec(const QString &route)>;

    static Navigator &instance();

    // The route table, installed at start-up (router/app_pages).
    void setRouteTable(RouteTable table);

    QStringList routes() const;
    QString currentRoute() const;
    int depth() const { return int(m_stack.size()); }
    // The controller of the top-most open route named `route`, if any.
    QObject *logicOf(const QString &route) const;
    QVariantMap arguments(int index) const;

    // Opens a route on top; completes with the result it is closed with.
    Task<QVariant> toNamed(QString route, QVariantMap arguments = {});
    // Opens a route on top without waiting for its result (taps of views).
    Q_INVOKABLE void open(const QString &route) { toNamed(route).detach(); }
    // Closes the top route (never the last one) with a result.
    Q_INVOKABLE void back(const QVariant &result = {});
    // Closes routes until `route` is on top (no-op when it is not on the stack).
    Q_INVOKABLE void until(const QString &route);
    // Replaces the whole stack with this route.
    void offAllNamed(const QString &route, const QVariantMap &arguments = {});

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Closes every route and opens `root` alone.
    void resetForTesting(const QString &root = QStringLiteral("/main"));

signals:
    void routesChanged();

private:
    struct Entry {
        QString route;
        QVariantMap arguments;
        int id = 0;
        QString view;
        QPointer<QObject> logic;
        QPointer<QObject> state;
    };
    struct ResultSlot {
        std::coroutine_handle<> waiter;
        QVariant result;
        bool done = false;
    };
    struct ResultAwaiter;
    using Finished = std::vector<std::pair<int, QVariant>>;

    Navigator();
    Entry makeEntry(const QString &route, const QVariantMap &arguments);
    void push(Entry entry);
    // Removes the top entry; its waiter is resumed later by settle().
    void popTop(const QVariant &result, Finished &finished);
    void settle(Finished finished);

    QList<Entry> m_stack;
    std::map<int, ResultSlot> m_results;
    RouteTable m_table;
    int m_nextId = 0;
};
