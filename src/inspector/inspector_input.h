#pragma once
#include <QPointF>
#include <QString>

class QQuickWindow;

// Input as a user makes it: mouse and key events sent to the window, which
// delivers them like the system's own (hit testing, grabs, focus), so the
// views' handlers run exactly as for a real tap or key stroke.
namespace InspectorInput {
// Moves to the point, presses and releases the left button there (window coordinates).
void click(QQuickWindow *window, QPointF scenePoint);
// One key press and release per character to the item with active focus;
// "\n" is the Return key.
void typeText(QQuickWindow *window, const QString &text);
// Select all, then Backspace: empties an editable text the way a user would.
void clearText(QQuickWindow *window);
} // namespace InspectorInput
