#pragma once
// Fixture for views: a real (offscreen) window on the one QML engine of the
// process, with the services registered the way the client registers them.
// Every QML warning is recorded (a case fails on any), items are found by
// objectName, taps are real mouse clicks, screenshots go to the build folder.

#include "support/test_support.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <memory>

class QmlWindowTest : public TrevoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static QQmlEngine &engine();

    // Creates the window from QML text (its root must be a Window).
    void openWindowFrom(const QByteArray &qml, const QUrl &url);
    // Takes over a window created elsewhere (for example the client's root view).
    void showWindow(QQuickWindow *window);

    QQuickItem *item(const QString &objectName) const;
    QQuickItem *waitForItem(const QString &objectName) const;
    // All items with this objectName, in tree order.
    QList<QQuickItem *> items(const QString &objectName) const;
    void click(QQuickItem *target);
    // Lets animations finish, saves what the window shows as
    // <build>/screenshots/<name>.png and checks that it is not blank.
    QImage screenshot(const QString &name);
    QStringList warnings() const;

    std::unique_ptr<QQuickWindow> m_window;
};
