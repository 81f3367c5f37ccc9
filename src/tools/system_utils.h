#pragma once
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// The notification-area icon of the desktop client and its menu: "Show",
// "Hide", "Exit". Every tray event is logged; a left click shows the window,
// a right click opens the menu.
class Tray : public QObject {
    Q_OBJECT

public:
    Tray();
    ~Tray() override;

    // Creates the icon and the menu; false where the desktop has no tray.
    bool create();
    // The icon is there and the desktop shows it: only then may closing the
    // window hide it instead of ending the client.
    bool isVisible() const;
    void destroy();

    QStringList menuLabels() const;
    // What choosing a menu item does ("Show", "Hide", "Exit").
    void chooseMenuItem(const QString &label);
    // A tray event by name ("click", "right-click", "double-click", …).
    void handleEvent(const QString &eventName);

    // What "Exit" runs (the exit sequence of the main screen).
    void setExitAction(std::function<void()> action) { m_exitAction = std::move(action); }
    // Tests: act as if the desktop had a tray.
    void setAvailableForTesting(bool available) { m_availableForTesting = available; }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    std::function<void()> m_exitAction;
    bool m_created = false;
    bool m_availableForTesting = false;
};

class SystemUtils {
public:
    // Creates the tray icon on the desktops that show one (Windows, and Linux
    // desktops with a tray).
    static void initSystemTray();
    static Tray &getTray();
    static void closeTray();
    static void resetForTesting();
};
