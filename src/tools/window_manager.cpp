/*
 * Keeps the window options set at start in one function-local static and applies them to a window:
 * title, minimum size, a size never below that minimum, an optional frameless flag and centring on
 * the window's screen or the primary one. Whether options were set or not, the window is then
 * unminimised, shown, raised and activated.
 */
#include "tools/window_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

WindowManager &WindowManager::instance()
{
    static WindowManager manager;
    return manager;
}

void WindowManager::applyTo(QWindow *window) const
{
    if (!window)
        return;
    if (m_options) {
        window->setTitle(m_options->title);
        window->setMinimumSize(m_options->minimumSize);
        // expandedTo keeps the larger value on each axis, so a requested 300 × 700 with a 375 ×
        // 667 minimum becomes 375 × 700.
        window->resize(m_options->size.expandedTo(m_options->minimumSize));
        if (m_options->titleBarHidden)
            window->setFlag(Qt::FramelessWindowHint, true);
        if (m_options->center) {
            if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                // The window's centre goes to the centre of the screen's available area, which
                // leaves out taskbars and docks.
                window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
            }
        }
    }
    // Only the minimized bit is cleared, so a maximized or full-screen state survives the restore.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
