#pragma once
// How the Linux core is started: its executable beside the client, its
// arguments and its own environment, and the pid file that lets the next
// start find a core a crashed client left running.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace LinuxCoreProcess {

inline constexpr const char *coreFileName = "trevo-core-linux-amd64";

// <directory of the client's executable>/trevo-core-linux-amd64, or the
// test's stand-in.
QString corePath();
void setCorePathForTesting(const QString &path); // "" = beside the client

// "-d <folder>": the folder of config.yaml (the core's files go there too).
QStringList arguments(const QString &configDir);
// The client's environment plus the key of the enciphered passwords: given
// to the core alone, the client's own environment is never changed.
QProcessEnvironment environment();

// "core.pid" in the configuration folder.
QString pidFilePath();

} // namespace LinuxCoreProcess
