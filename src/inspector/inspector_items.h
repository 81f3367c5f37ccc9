#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

class QQuickItem;
class QQuickWindow;

// Finding and describing the window's items by objectName.
namespace InspectorItems {
// Every item with a non-empty objectName, in tree order (paint order).
QList<QQuickItem *> named(QQuickWindow *window);
// What a name means to a user: the last shown item of that name (the root
// view keeps lower screens alive but hidden, and the top one comes last);
// without a visible one the first of that name; nullptr when there is none.
QQuickItem *find(QQuickWindow *window, const QString &name);
// Visible to a user: the item and its parents are visible and not fully transparent.
bool isShown(const QQuickItem *item);
// Where a user's key strokes go after tapping the item: the item itself when
// it edits text (TextInput, TextField, TextEdit), else its first shown
// descendant that does (a labelled field made of several items); nullptr if none.
QQuickItem *textInputOf(QQuickItem *item);
// "Button", "TextField", "Text", or the name of the QML file that defines it.
QString typeName(const QObject *object);
// name, type, visible (isShown), enabled, x, y, width, height (window coordinates) and text when it has one.
QJsonObject describe(QQuickItem *item);
// A property as JSON; undefined when the object has no such property.
QJsonValue property(const QObject *object, const QString &name);
} // namespace InspectorItems
