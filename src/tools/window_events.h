#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

#include <QWindow>

// The main window's events for the screens that listen: close requests
// (which, with prevent-close on, do not close the window), minimise and
// restore, and the application's lifecycle. Also the window actions the tray
// and the exit need: show, hide, destroy.
class WindowEvents : public QObject {
    Q_OBJECT

public:
    struct Listener {
        std::function<void()> onWindowClose;
        std::function<void()> onWindowMinimize;
        std::function<void()> onWindowRestore;
        // "resumed", "inactive", "paused", "detached" or "hidden".
        std::function<void(const QString &state)> onLifecycle;
    };

    static WindowEvents &instance();

    // Follows this window from now on.
    void attach(QWindow *window);
    QWindow *window() const { return m_window; }

    int addListener(Listener listener);
    void removeListener(int id);

    // On: a close request only tells the listeners.
    void setPreventClose(bool on) { m_preventClose = on; }
    bool preventClose() const { return m_preventClose; }

    void showWindow();
    void hideWindow();
    bool isWindowVisible() const;
    // Ends the window, which ends the desktop client.
    void destroyWindow();

    static QString lifecycleName(Qt::ApplicationState state);

    void resetForTesting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowEvents();
    template <typename Member, typename... Args>
    void notify(Member member, Args... args);

    QPointer<QWindow> m_window;
    std::map<int, Listener> m_listeners;
    int m_nextId = 0;
    bool m_preventClose = false;
    bool m_minimized = false;
};
