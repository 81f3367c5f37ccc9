/*
 * Forwards application lifecycle changes and the close, minimize and restore events of one
 * attached window to registered listeners, and shows, hides or destroys that window. The
 * constructor, which runs on the first instance() call, connects to the application's state
 * signal, and attach installs an event filter on the window. Both paths go through notify, which
 * calls the given handler member of each listener in id order.
 */
#include "tools/window_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <vector>

WindowEvents &WindowEvents::instance()
{
    static WindowEvents events;
    return events;
}

WindowEvents::WindowEvents()
{
    // Without a QGuiApplication at the first instance() call, no lifecycle changes are ever
    // forwarded.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { notify(&Listener::onLifecycle, lifecycleName(state)); });
}

QString WindowEvents::lifecycleName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return QStringLiteral("resumed");
    case Qt::ApplicationInactive: return QStringLiteral("inactive");
    case Qt::ApplicationSuspended: return QStringLiteral("paused");
    case Qt::ApplicationHidden: return QStringLiteral("hidden");
    }
    // Reached only for a state outside the four handled ones.
    return QStringLiteral("detached");
}

void WindowEvents::attach(QWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // The minimized flag is seeded from the new window, so the filter reports only real
    // transitions.
    m_minimized = window && (window->windowStates() & Qt::WindowMinimized);
    if (window)
        window->installEventFilter(this);
}

int WindowEvents::addListener(Listener listener)
{
    const int id = ++m_nextId;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void WindowEvents::removeListener(int id) { m_listeners.erase(id); }

template <typename Member, typename... Args>
void WindowEvents::notify(Member member, Args... args)
{
    std::vector<int> ids;
    for (const auto &entry : m_listeners)
        ids.push_back(entry.first);
    for (int id : ids) {
        const auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            continue;
        // The handler is copied so it survives a listener removing itself; an empty member is
        // skipped, so a listener sets only the events it wants.
        const auto handler = it->second.*member;
        if (handler)
            handler(args...);
    }
}

bool WindowEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Close) {
        // With prevent-close off, the close goes through. With it on, the event is ignored and
        // consumed, the window stays open, and the listeners decide what happens.
        if (!m_preventClose)
            return false;
        event->ignore();
        notify(&Listener::onWindowClose);
        return true;
    }
    if (event->type() == QEvent::WindowStateChange) {
        // Only changes of the minimized bit notify; maximize or fullscreen changes pass silently,
        // and the filter answers false so the window still handles the event.
        const bool minimized = m_window->windowStates() & Qt::WindowMinimized;
        if (minimized != m_minimized) {
            m_minimized = minimized;
            notify(minimized ? &Listener::onWindowMinimize : &Listener::onWindowRestore);
        }
    }
    return false;
}

void WindowEvents::showWindow()
{
    if (!m_window)
        return;
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void WindowEvents::hideWindow()
{
    if (m_window)
        m_window->hide();
}

bool WindowEvents::isWindowVisible() const { return m_window && m_window->isVisible(); }

void WindowEvents::destroyWindow()
{
    // destroy releases the native window resources; the QWindow object itself remains.
    if (m_window)
        m_window->destroy();
}

void WindowEvents::resetForTesting()
{
    // attach(nullptr) removes the event filter; ids keep counting from where they were.
    attach(nullptr);
    m_listeners.clear();
    m_preventClose = false;
}
