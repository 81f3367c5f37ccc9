#pragma once
#include <QString>

class QImage;

// Screenshots go only into the configuration directory or /tmp: a script
// holding the token still cannot make the client overwrite the user's files.
namespace InspectorScreenshot {
// Why the client will not write a screenshot there; empty when it may.
QString refusal(const QString &path, const QString &configDir);
// Writes the PNG through a new owner-only file renamed into place, so a link
// planted at the path is replaced, never followed.
bool save(const QImage &image, const QString &path, QString *error);
} // namespace InspectorScreenshot
