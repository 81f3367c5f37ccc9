/*
 * Reads device facts from small system files; each value is trimmed and is "" on any failure, and
 * a fallback file or source is tried where there is one. Every read goes through root(), which is
 * empty in production and points at a fixture tree in tests.
 */
#include "platform/linux_device_facts.h"

#include <QFile>
#include <QSysInfo>

namespace {
QString &root()
{
    static QString path;
    return path;
}

QString readTrimmed(const QString &path)
{
    // root() is prefixed as plain text, so a test root "/tmp/fx" reads "/tmp/fx/etc/machine-id".
    QFile file(root() + path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}
} // namespace

namespace LinuxDeviceFacts {
QString machineId()
{
    QString id = readTrimmed(QStringLiteral("/etc/machine-id"));
    if (id.isEmpty())
        id = readTrimmed(QStringLiteral("/var/lib/dbus/machine-id"));
    return id;
}

QString machineUuid()
{
    const QString hex = machineId().toUpper();
    // Only a 32-character id is reshaped; anything else, including "", is returned upper-cased but
    // otherwise unchanged.
    if (hex.size() != 32)
        return hex;
    // For example 0123456789abcdef0123456789abcdef becomes 01234567-89AB-CDEF-0123-456789ABCDEF.
    return hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20);
}

QString boardVendor()
{
    QString vendor = readTrimmed(QStringLiteral("/sys/class/dmi/id/board_vendor"));
    if (vendor.isEmpty())
        vendor = readTrimmed(QStringLiteral("/sys/class/dmi/id/sys_vendor"));
    return vendor;
}

QString osVersion()
{
    QFile file(root() + QStringLiteral("/etc/os-release"));
    if (file.open(QIODevice::ReadOnly)) {
        const auto lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("VERSION_ID="))) {
                QString value = line.mid(11).trimmed();
                // Strips surrounding quotes, so VERSION_ID="1.2" gives 1.2; an empty value makes
                // the loop look at later lines.
                if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
                    value = value.mid(1, value.size() - 2);
                if (!value.isEmpty())
                    return value;
            }
        }
    }
    // The kernel fallback is used only without a test root, so fixture tests never see the host's
    // kernel release.
    return root().isEmpty() ? QSysInfo::kernelVersion() : QString();
}

void setRootForTesting(const QString &path) { root() = path; }
} // namespace LinuxDeviceFacts
