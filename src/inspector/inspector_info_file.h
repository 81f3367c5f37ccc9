#pragma once
#include <QString>

// What a script needs to reach the inspector.
struct InspectorInfo {
    quint16 port = 0;
    QString token;
    qint64 pid = 0;
};

// <config dir>/inspector.json: written whole and owner-only (the token in it
// is the only thing that keeps other local users out).
namespace InspectorInfoFile {
QString pathIn(const QString &configDir);
bool write(const QString &path, const InspectorInfo &info, QString *error);
// Removes the file unless another client has written its own since.
void removeIfOwned(const QString &path, const QString &token);
} // namespace InspectorInfoFile
