#pragma once
#include <QJsonObject>
#include <QPointer>
#include <QString>

class QQuickItem;
class QQuickWindow;

// The inspector's commands on one window. Each takes the request object and
// answers {"ok":true,...} or {"ok":false,"error":...}; none throws.
//   list                      every named item (InspectorItems::describe)
//   query {name, properties}  the item's description plus checked and the asked properties
//   click {name}              a left click at the item's centre
//   type  {name, text, clear} focus, then one key stroke per character
//   text  {name}              the item's text
//   screenshot {path}         the window as PNG (config dir or /tmp only)
//   state                     connectState, signState and the navigator's route
class InspectorCommands {
public:
    InspectorCommands(QQuickWindow *window, QString configDir);

    QJsonObject run(const QJsonObject &request);

private:
    QJsonObject list();
    QJsonObject query(const QJsonObject &request);
    QJsonObject click(const QJsonObject &request);
    QJsonObject type(const QJsonObject &request);
    QJsonObject text(const QJsonObject &request);
    QJsonObject screenshot(const QJsonObject &request);
    QJsonObject state();

    // The named item, or the error answer in `failure`.
    QQuickItem *itemFor(const QJsonObject &request, QJsonObject &failure);
    // The named item when a user could reach it now (shown, enabled, inside
    // the window), or the error answer in `failure`.
    QQuickItem *reachableItemFor(const QJsonObject &request, QJsonObject &failure);
    // Why a user could not reach the item now; empty when they could.
    QString whyNotReachable(QQuickItem *item) const;

    QPointer<QQuickWindow> m_window;
    QString m_configDir;
};
