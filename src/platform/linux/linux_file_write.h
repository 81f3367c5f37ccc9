#pragma once
// Whole-file writes for the Linux variant's small files (the saved proxy
// setting, the desktop's proxy file): a temporary file renamed over the old
// one, so a reader never sees half a file and a failure keeps the old one.
// Blocking; safe on any thread.

#include <QByteArray>
#include <QString>

namespace LinuxFileWrite {
// `ownerOnly`: 0600. Otherwise an existing file keeps its permissions.
// False when the file could not be written (nothing changed then).
bool writeWhole(const QString &path, const QByteArray &bytes, bool ownerOnly);
} // namespace LinuxFileWrite
