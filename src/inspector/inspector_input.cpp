/*
 * Builds mouse and key events and sends them straight to a QQuickWindow. A click is a move, a
 * press and a release at one point. Typing sends a press and a release for each character, and
 * clearing sends Ctrl+A and then Backspace. Every event is stamped from one shared clock, so the
 * stamps strictly increase across all calls.
 */
#include "inspector/inspector_input.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWindow>

namespace {
// Events carry increasing time stamps, as the system's do.
quint64 nextTimestamp()
{
    static QElapsedTimer clock;
    static quint64 last = 0;
    if (!clock.isValid())
        clock.start();
    // Events within one millisecond still get distinct stamps: if last is 100 and the elapsed time
    // is still 100, the next calls give 101, then 102.
    last = qMax(last + 1, quint64(clock.elapsed()));
    return last;
}

void sendMouse(QQuickWindow *window, QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF global = window->mapToGlobal(point);
    QMouseEvent event(type, point, point, global, button, buttons, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    event.setTimestamp(nextTimestamp());
    QGuiApplication::sendEvent(window, &event);
}

void sendKey(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    press.setTimestamp(nextTimestamp());
    QGuiApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    release.setTimestamp(nextTimestamp());
    QGuiApplication::sendEvent(window, &release);
}

// Qt's key codes of the printable ASCII characters are their upper-case codes;
// other characters travel in the event's text alone.
int keyFor(char32_t character)
{
    // For example, 'b' maps to Qt::Key_B and '7' to Qt::Key_7, while 'é' gives Key_unknown and
    // travels as the text "é".
    if (character >= U'a' && character <= U'z')
        return int(character - U'a' + U'A');
    if (character >= 0x20 && character < 0x7f)
        return int(character);
    return Qt::Key_unknown;
}
} // namespace

void InspectorInput::click(QQuickWindow *window, QPointF scenePoint)
{
    sendMouse(window, QEvent::MouseMove, scenePoint, Qt::NoButton, Qt::NoButton);
    sendMouse(window, QEvent::MouseButtonPress, scenePoint, Qt::LeftButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, scenePoint, Qt::LeftButton, Qt::NoButton);
}

void InspectorInput::typeText(QQuickWindow *window, const QString &text)
{
    // toUcs4 keeps characters beyond the basic plane whole, so an emoji is one key stroke rather
    // than two surrogate halves.
    for (const char32_t character : text.toUcs4()) {
        if (character == U'\n') {
            sendKey(window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            continue;
        }
        // Upper-case letters add Shift, so 'B' and 'b' share Key_B and differ only in modifier and
        // text.
        const Qt::KeyboardModifiers modifiers = (character >= U'A' && character <= U'Z') ? Qt::ShiftModifier : Qt::NoModifier;
        sendKey(window, keyFor(character), modifiers, QString::fromUcs4(&character, 1));
    }
}

void InspectorInput::clearText(QQuickWindow *window)
{
    sendKey(window, Qt::Key_A, Qt::ControlModifier, QString());
    sendKey(window, Qt::Key_Backspace, Qt::NoModifier, QString());
}
