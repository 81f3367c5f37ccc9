#pragma once
// The UI driver: a real (offscreen) window on the one QML engine of the
// process, with the services registered the way the client registers them.
// Items are found by objectName (visible ones first), taps are real mouse
// clicks, typing is real key presses, screenshots go to the build folder and
// must not be blank. Every QML warning is recorded and fails the case.

#include "support/service_fixture.h"
#include "support/test_support.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <memory>

template <typename Base>
class QmlWindowFixture : public Base {
protected:
    void SetUp() override;
    void TearDown() override;

    static QQmlEngine &engine();

    // Creates the window from QML text (its root must be a Window).
    void openWindowFrom(const QByteArray &qml, const QUrl &url);
    // Takes over a window created elsewhere (for example the client's root view).
    void showWindow(QQuickWindow *window);
    // The client's own root view, after its start, in a 375 × 667 window.
    void openRoot();

    // The first visible item with this objectName (else the first at all).
    QQuickItem *item(const QString &objectName) const;
    QQuickItem *waitForItem(const QString &objectName) const;
    // All items with this objectName, in tree order.
    QList<QQuickItem *> items(const QString &objectName) const;
    void click(QQuickItem *target);
    void click(const QString &objectName) { click(waitForItem(objectName)); }
    // Taps the field and types the text key by key.
    void type(const QString &objectName, const QString &text);
    // Replaces the field's whole text by typing, as a user selecting it all would.
    void retype(const QString &objectName, const QString &text);
    // The `text` property of the item.
    QString text(const QString &objectName) const;
    // Lets animations finish, saves what the window shows as
    // <build>/screenshots/<name>.png and checks that it is not blank.
    QImage screenshot(const QString &name);
    QStringList warnings() const;

    std::unique_ptr<QQuickWindow> m_window;
    // A case that provokes a warning on purpose says so.
    bool m_allowWarnings = false;
};

using QmlWindowTest = QmlWindowFixture<TrevoTest>;
// Screens against the real stand-in service.
using AppUiTest = QmlWindowFixture<ServiceTest>;
