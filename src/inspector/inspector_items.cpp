/*
 * Walks a window's item tree to find items by objectName, and turns those items and their
 * properties into JSON. named collects the named items depth first from the content item. find and
 * textInputOf build on named and on isShown. describe and property convert values through toJson,
 * which maps Qt geometry, colour, URL and object types to JSON forms.
 */
#include "inspector/inspector_items.h"

#include <QColor>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>

namespace {
// Walks depth first, a parent before its children. An unnamed item is left out, but its children
// are still searched.
void collect(QQuickItem *item, QList<QQuickItem *> &found)
{
    if (!item)
        return;
    if (!item->objectName().isEmpty())
        found << item;
    for (QQuickItem *child : item->childItems())
        collect(child, found);
}

// Fully transparent items (a link that keeps its place while hidden) are not
// seen by a user either.
bool isTransparent(const QQuickItem *item)
{
    // Any ancestor at zero opacity hides the item, even when the item's own opacity is 1.
    for (; item; item = item->parentItem())
        if (item->opacity() <= 0.0)
            return true;
    return false;
}

QJsonValue toJson(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QColor:
        // HexArgb keeps the alpha channel in the text.
        return value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF point = value.toPointF();
        return QJsonObject{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}};
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF size = value.toSizeF();
        return QJsonObject{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        const QRectF rect = value.toRectF();
        return QJsonObject{{QStringLiteral("x"), rect.x()}, {QStringLiteral("y"), rect.y()},
                           {QStringLiteral("width"), rect.width()}, {QStringLiteral("height"), rect.height()}};
    }
    default:
        break;
    }
    // A QObject pointer is given by its type name, such as "Button"; a null pointer becomes JSON
    // null.
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject *object = value.value<QObject *>();
        return object ? QJsonValue(InspectorItems::typeName(object)) : QJsonValue();
    }
    const QJsonValue converted = QJsonValue::fromVariant(value);
    // fromVariant gives null for types it cannot convert, so a null result from a non-null value
    // means the conversion failed, not that the property is null.
    if (!converted.isNull() || value.isNull())
        return converted;
    // Types JSON has no form for (fonts, gradients): their text, when Qt has one.
    return value.canConvert<QString>() ? QJsonValue(value.toString()) : QJsonValue();
}
} // namespace

QList<QQuickItem *> InspectorItems::named(QQuickWindow *window)
{
    QList<QQuickItem *> found;
    if (window)
        collect(window->contentItem(), found);
    return found;
}

QQuickItem *InspectorItems::find(QQuickWindow *window, const QString &name)
{
    // With two items named "ok", one on a hidden lower screen and one on the top screen, the later
    // shown one is returned. If neither is shown, the first in tree order is returned.
    QQuickItem *first = nullptr;
    QQuickItem *lastVisible = nullptr;
    for (QQuickItem *item : named(window)) {
        if (item->objectName() != name)
            continue;
        if (!first)
            first = item;
        if (InspectorItems::isShown(item))
            lastVisible = item;
    }
    return lastVisible ? lastVisible : first;
}

bool InspectorItems::isShown(const QQuickItem *item) { return item->isVisible() && !isTransparent(item); }

QQuickItem *InspectorItems::textInputOf(QQuickItem *item)
{
    // Text editors set the ItemAcceptsInputMethod flag. The search goes depth first and skips
    // hidden branches.
    if (item->flags() & QQuickItem::ItemAcceptsInputMethod)
        return item;
    for (QQuickItem *child : item->childItems())
        if (isShown(child))
            if (QQuickItem *field = textInputOf(child))
                return field;
    return nullptr;
}

QString InspectorItems::typeName(const QObject *object)
{
    // Classes made from QML files are named "<File>_QMLTYPE_<n>"; built-in
    // items are "QQuick<Type>".
    static const QRegularExpression qmlSuffix(QStringLiteral("_QML(TYPE)?_\\d+$"));
    QString name = QString::fromLatin1(object->metaObject()->className());
    name.remove(qmlSuffix);
    // A class named just "QQuick" keeps its name rather than becoming empty.
    if (name.startsWith(QLatin1String("QQuick")) && name.size() > 6)
        name.remove(0, 6);
    return name;
}

QJsonObject InspectorItems::describe(QQuickItem *item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QJsonObject description{{QStringLiteral("name"), item->objectName()},
                            {QStringLiteral("type"), typeName(item)},
                            {QStringLiteral("visible"), isShown(item)},
                            {QStringLiteral("enabled"), item->isEnabled()},
                            {QStringLiteral("x"), rect.x()},
                            {QStringLiteral("y"), rect.y()},
                            {QStringLiteral("width"), rect.width()},
                            {QStringLiteral("height"), rect.height()}};
    const QVariant text = item->property("text");
    // Text is reported only when the property holds a QString, so items without one, or with
    // another type, carry no text field.
    if (text.metaType().id() == QMetaType::QString)
        description.insert(QStringLiteral("text"), text.toString());
    return description;
}

QJsonValue InspectorItems::property(const QObject *object, const QString &name)
{
    const QByteArray key = name.toUtf8();
    // A declared or dynamic property counts as present even when it is unset, so undefined means
    // only that no such name exists.
    if (object->metaObject()->indexOfProperty(key.constData()) < 0 && !object->dynamicPropertyNames().contains(key))
        return QJsonValue(QJsonValue::Undefined);
    return toJson(object->property(key.constData()));
}
