/*
 * Builds the desktop shortcut from WindowsSystem facts: the Desktop folder names where the link
 * goes, and the executable's folder supplies both its target and working directory; each failure
 * is logged and returned as false.
 */
#include "platform/windows/shortcut_utils.h"

#include "platform/windows/windows_system.h"

namespace ShortcutUtils {

bool createShortcut(WorkerLog &log)
{
    WindowsSystem &system = WindowsSystem::instance();
    const auto desktop = system.desktopFolder();
    // A missing or empty Desktop path stops here, before any link is attempted.
    if (!desktop || desktop->isEmpty()) {
        log.add(QStringLiteral("createShortcut: the Desktop folder is unknown"));
        return false;
    }
    const QString directory = system.executableDirectory();
    const QString link = WindowsSystem::joinPath(*desktop, QStringLiteral("Trevo.lnk"));
    const bool written = system.createShortcut(link, WindowsSystem::joinPath(directory, QStringLiteral("Trevo.exe")), directory);
    if (!written)
        log.add(QStringLiteral("createShortcut: could not write ") + link);
    return written;
}

} // namespace ShortcutUtils
