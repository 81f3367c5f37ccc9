/*
 * Executes one inspector request against a window and builds its JSON answer. run dispatches on
 * the "cmd" field to one handler per command. Handlers that need an item look it up by "name"
 * through itemFor, and click and type go through reachableItemFor, which rejects hidden, disabled
 * or off-window items. A lookup failure comes back as the answer object these lookups fill in, and
 * the handler returns it at once. The window is held weakly and is checked before every command.
 */
#include "inspector/inspector_commands.h"

#include "global/global_state.h"
#include "inspector/inspector_input.h"
#include "inspector/inspector_items.h"
#include "inspector/inspector_screenshot.h"
#include "tools/navigator.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Adds "ok":true to the given fields; an "ok" field passed in is overwritten.
QJsonObject success(QJsonObject fields = {})
{
    fields.insert(QStringLiteral("ok"), true);
    return fields;
}

QJsonObject failure(const QString &message)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}

// Names the four known connect states; any other value is answered as its number, so an unlisted
// state still shows up.
QString connectStateText(const ConnectState &state)
{
    if (state == ConnectState::unConnected())
        return QStringLiteral("unConnected");
    if (state == ConnectState::connecting())
        return QStringLiteral("connecting");
    if (state == ConnectState::connected())
        return QStringLiteral("connected");
    if (state == ConnectState::reloadConnect())
        return QStringLiteral("reloadConnect");
    return QString::number(state.value());
}
} // namespace

InspectorCommands::InspectorCommands(QQuickWindow *window, QString configDir)
    : m_window(window), m_configDir(std::move(configDir))
{
}

QJsonObject InspectorCommands::run(const QJsonObject &request)
{
    // The window is a QPointer, so once it is destroyed every command fails here instead of
    // touching freed items.
    if (!m_window)
        return failure(QStringLiteral("the window is gone"));
    // A missing or non-string "cmd" becomes an empty string and ends in the unknown-command
    // failure.
    const QString command = request.value(QStringLiteral("cmd")).toString();
    if (command == QLatin1String("list"))
        return list();
    if (command == QLatin1String("query"))
        return query(request);
    if (command == QLatin1String("click"))
        return click(request);
    if (command == QLatin1String("type"))
        return type(request);
    if (command == QLatin1String("text"))
        return text(request);
    if (command == QLatin1String("screenshot"))
        return screenshot(request);
    if (command == QLatin1String("state"))
        return state();
    return failure(QStringLiteral("unknown command: ") + command);
}

QJsonObject InspectorCommands::list()
{
    QJsonArray items;
    for (QQuickItem *item : InspectorItems::named(m_window))
        items.append(InspectorItems::describe(item));
    return success({{QStringLiteral("items"), items}});
}

QJsonObject InspectorCommands::query(const QJsonObject &request)
{
    QJsonObject error;
    QQuickItem *item = itemFor(request, error);
    if (!item)
        return error;
    QJsonObject answer = InspectorItems::describe(item);
    // checked is reported whenever the item has that property, without being asked for.
    const QJsonValue checked = InspectorItems::property(item, QStringLiteral("checked"));
    if (!checked.isUndefined())
        answer.insert(QStringLiteral("checked"), checked);
    QJsonObject properties;
    QJsonArray missing;
    // A missing or non-array "properties" gives an empty loop, so the answer still carries an
    // empty properties object. Unknown names are listed under "missing" instead of failing the
    // query.
    for (const QJsonValue &name : request.value(QStringLiteral("properties")).toArray()) {
        const QJsonValue value = InspectorItems::property(item, name.toString());
        if (value.isUndefined())
            missing.append(name);
        else
            properties.insert(name.toString(), value);
    }
    answer.insert(QStringLiteral("properties"), properties);
    if (!missing.isEmpty())
        answer.insert(QStringLiteral("missing"), missing);
    return success(answer);
}

QJsonObject InspectorCommands::click(const QJsonObject &request)
{
    QJsonObject error;
    QQuickItem *item = reachableItemFor(request, error);
    if (!item)
        return error;
    // The centre in window coordinates: for an item at scene (10,20) sized 100x40, this is
    // (60,40).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The handlers may close the screen and delete the item: it is not read afterwards.
    InspectorInput::click(m_window, centre);
    return success({{QStringLiteral("x"), centre.x()}, {QStringLiteral("y"), centre.y()}});
}

QJsonObject InspectorCommands::type(const QJsonObject &request)
{
    QJsonObject error;
    QQuickItem *item = reachableItemFor(request, error);
    if (!item)
        return error;
    if (!request.value(QStringLiteral("text")).isString())
        return failure(QStringLiteral("type needs \"text\""));
    // Key strokes to an item that edits no text would go nowhere a script can check.
    QQuickItem *field = InspectorItems::textInputOf(item);
    if (!field)
        return failure(QStringLiteral("not a text field: ") + item->objectName());
    // The window is activated and the field focused before any key is sent, because the key events
    // go to whatever holds active focus. A field that refuses focus fails here rather than letting
    // keys land elsewhere.
    m_window->requestActivate();
    field->forceActiveFocus(Qt::MouseFocusReason);
    if (!field->hasActiveFocus())
        return failure(QStringLiteral("the field takes no keyboard focus: ") + item->objectName());
    // The keys may run handlers that delete the field or the window, so both are checked again
    // before the text is read back.
    const QPointer<QQuickItem> alive(field);
    if (request.value(QStringLiteral("clear")).toBool())
        InspectorInput::clearText(m_window);
    InspectorInput::typeText(m_window, request.value(QStringLiteral("text")).toString());
    QJsonObject answer;
    if (alive && !m_window.isNull())
        answer.insert(QStringLiteral("text"), InspectorItems::property(alive, QStringLiteral("text")));
    return success(answer);
}

QJsonObject InspectorCommands::text(const QJsonObject &request)
{
    QJsonObject error;
    QQuickItem *item = itemFor(request, error);
    if (!item)
        return error;
    const QJsonValue value = InspectorItems::property(item, QStringLiteral("text"));
    if (!value.isString())
        return failure(QStringLiteral("the item has no text: ") + item->objectName());
    return success({{QStringLiteral("text"), value}});
}

QJsonObject InspectorCommands::screenshot(const QJsonObject &request)
{
    const QString path = request.value(QStringLiteral("path")).toString();
    // The path is checked before the grab, so a refused path costs no capture.
    if (const QString why = InspectorScreenshot::refusal(path, m_configDir); !why.isEmpty())
        return failure(QStringLiteral("screenshot refused: ") + why);
    const QImage image = m_window->grabWindow();
    QString error;
    if (!InspectorScreenshot::save(image, path, &error))
        return failure(error);
    return success({{QStringLiteral("path"), path},
                    {QStringLiteral("width"), image.width()},
                    {QStringLiteral("height"), image.height()}});
}

QJsonObject InspectorCommands::state()
{
    const GlobalState &global = GlobalState::instance();
    // Reads the global observables and the navigator directly, so it needs no item.
    return success({{QStringLiteral("connectState"), connectStateText(global.connectState())},
                    {QStringLiteral("signState"), global.signState().text()},
                    {QStringLiteral("route"), Navigator::instance().currentRoute()}});
}

QQuickItem *InspectorCommands::itemFor(const QJsonObject &request, QJsonObject &error)
{
    // An empty or absent name is refused before any search.
    const QString name = request.value(QStringLiteral("name")).toString();
    if (name.isEmpty()) {
        error = failure(QStringLiteral("\"name\" is missing"));
        return nullptr;
    }
    // find prefers the last shown item of that name, so a same-named item on a hidden lower screen
    // is passed over.
    QQuickItem *item = InspectorItems::find(m_window, name);
    if (!item)
        error = failure(QStringLiteral("no item named ") + name);
    return item;
}

QQuickItem *InspectorCommands::reachableItemFor(const QJsonObject &request, QJsonObject &error)
{
    QQuickItem *item = itemFor(request, error);
    if (!item)
        return nullptr;
    if (const QString why = whyNotReachable(item); !why.isEmpty()) {
        error = failure(why);
        return nullptr;
    }
    return item;
}

QString InspectorCommands::whyNotReachable(QQuickItem *item) const
{
    if (!InspectorItems::isShown(item))
        return QStringLiteral("not visible (not on the top screen?): ") + item->objectName();
    if (!item->isEnabled())
        return QStringLiteral("not enabled: ") + item->objectName();
    // Only the centre is tested, the point a click presses, so an item partly outside the window
    // still counts as reachable.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), m_window->size()).contains(centre))
        return QStringLiteral("outside the window: ") + item->objectName();
    return {};
}
