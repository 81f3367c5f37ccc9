#pragma once
#include "common/task.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <coroutine>
#include <map>

// The route stack of the client. QML's StackView renders it; logic code and
// tests drive it without any window.
class Navigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList routes READ routes NOTIFY routesChanged)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY routesChanged)

public:
    static Navigator &instance();

    QStringList routes() const;
    QString currentRoute() const;
    Q_INVOKABLE QVariantMap arguments(int index) const;
    // The QML view of a route (from the route table).
    Q_INVOKABLE QString viewUrl(const QString &route) const;

    // Opens a route on top; completes with the result it is closed with.
    Task<QVariant> toNamed(const QString &route, const QVariantMap &arguments = {});
    // Closes the top route (never the last one) with a result.
    Q_INVOKABLE void back(const QVariant &result = {});
    // Closes routes until `route` is on top (no-op when it is not on the stack).
    Q_INVOKABLE void until(const QString &route);
    // Replaces the whole stack with this route.
    void offAllNamed(const QString &route, const QVariantMap &arguments = {});

    void resetForTesting(const QString &root = QStringLiteral("/main"));

signals:
    void routesChanged();
    void routePushed(const QString &route);
    void routePopped(const QString &route);

private:
    struct Entry {
        QString route;
        QVariantMap arguments;
        int id = 0;
    };
    struct ResultSlot {
        std::coroutine_handle<> waiter;
        QVariant result;
        bool done = false;
    };
    Navigator() { m_stack.push_back({QStringLiteral("/main"), {}, 0}); }
    void popTop(const QVariant &result);

    QList<Entry> m_stack;
    std::map<int, ResultSlot> m_results;
    int m_nextId = 0;
};
