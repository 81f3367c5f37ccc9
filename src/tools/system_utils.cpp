/*
 * Owns one lazily made tray, builds its icon and menu on Windows and Linux, and turns icon
 * activations and menu choices into window actions, the exit action or log entries. create,
 * isVisible and destroy share m_created: create does its work once until destroy resets it.
 */
#include "tools/system_utils.h"

#include "platform/platform.h"
#include "tools/logger/logger_manager.h"
#include "tools/window_events.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {
std::unique_ptr<Tray> &trayInstance()
{
    // Made by getTray on first use and destroyed only by resetForTesting; closeTray keeps the
    // object and its exit action.
    static std::unique_ptr<Tray> tray;
    return tray;
}

QString eventNameOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return QStringLiteral("click");
    case QSystemTrayIcon::Context: return QStringLiteral("right-click");
    case QSystemTrayIcon::DoubleClick: return QStringLiteral("double-click");
    case QSystemTrayIcon::MiddleClick: return QStringLiteral("middle-click");
    default: return QStringLiteral("unknown");
    }
}
} // namespace

Tray::Tray() = default;
Tray::~Tray() = default;

bool Tray::create()
{
    // A later call does nothing, even when the first found no QApplication or no tray.
    if (m_created)
        return isVisible();
    // Set before the checks, so a create that found no QApplication is not retried until destroy.
    m_created = true;
    // Widgets (the menu) need a QApplication; a plain GUI application has no tray.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return isVisible();
    m_menu = std::make_unique<QMenu>();
    for (const QString &label : menuLabels())
        m_menu->addAction(label, this, [this, label] { chooseMenuItem(label); });
    // Without a system tray the menu is still built but m_icon stays null, so isVisible is false
    // unless set for testing.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/assets/app_icon.ico")));
        connect(m_icon.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { handleEvent(eventNameOf(reason)); });
        m_icon->show();
    }
    return isVisible();
}

bool Tray::isVisible() const
{
    if (!m_created)
        return false;
    // The testing flag counts only after create, so a test must still call create.
    return m_availableForTesting || (m_icon && m_icon->isVisible());
}

void Tray::destroy()
{
    m_icon.reset();
    m_menu.reset();
    m_created = false;
}

QStringList Tray::menuLabels() const
{
    return {QStringLiteral("Show"), QStringLiteral("Hide"), QStringLiteral("Exit")};
}

void Tray::chooseMenuItem(const QString &label)
{
    if (label == QLatin1String("Show"))
        WindowEvents::instance().showWindow();
    else if (label == QLatin1String("Hide"))
        WindowEvents::instance().hideWindow();
    else if (label == QLatin1String("Exit") && m_exitAction)
        m_exitAction();
}

void Tray::handleEvent(const QString &eventName)
{
    writeOperationLog(QStringLiteral("eventName: ") + eventName);
    // Double- and middle-clicks are only logged.
    if (eventName == QLatin1String("click"))
        WindowEvents::instance().showWindow();
    else if (eventName == QLatin1String("right-click") && m_menu)
        m_menu->popup(QCursor::pos());
}

void SystemUtils::initSystemTray()
{
    if (!Platform::isWindows() && !Platform::isLinux())
        return;
    getTray().create();
}

Tray &SystemUtils::getTray()
{
    if (!trayInstance())
        trayInstance() = std::make_unique<Tray>();
    return *trayInstance();
}

void SystemUtils::closeTray()
{
    // macOS passes here too; destroy on a tray never created only resets empty members.
    if (!Platform::isWindows() && !Platform::isMacOS() && !Platform::isLinux())
        return;
    if (trayInstance())
        trayInstance()->destroy();
}

void SystemUtils::resetForTesting() { trayInstance().reset(); }
