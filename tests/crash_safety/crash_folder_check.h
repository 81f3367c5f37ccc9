#pragma once
// What a configuration folder must look like after the client was killed at
// any moment (see crash_payload.h for the contents the writer leaves).

#include <QString>
#include <QStringList>

namespace CrashFolderCheck {
// Every problem found, one readable line each; empty when the folder is sound:
// each file is absent or one complete write, every archive reads back whole,
// and the operation log holds complete entries without a gap. Points
// PathConstant at the folder.
QStringList problems(const QString &configDir, const QString &deviceId);
}
