#pragma once
#include <QString>

// The platform variant the client runs as. Production takes it from the
// operating system it was built for; tests may set it to run another
// variant's logic on this machine.
enum class PlatformKind { Windows, MacOS, IOS, Android, Linux, Other };

namespace Platform {
PlatformKind current();
void setCurrent(PlatformKind kind); // tests only
void reset();                       // back to the build's operating system
PlatformKind buildOs();

inline bool isWindows() { return current() == PlatformKind::Windows; }
inline bool isMacOS() { return current() == PlatformKind::MacOS; }
inline bool isIOS() { return current() == PlatformKind::IOS; }
inline bool isAndroid() { return current() == PlatformKind::Android; }
inline bool isLinux() { return current() == PlatformKind::Linux; }

// Lower-case operating system name: "windows", "macos", "ios", "android", "linux", "other".
QString osName();
} // namespace Platform
