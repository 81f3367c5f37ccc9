/*
 * Decides which platform variant the client runs as. buildOs fixes it from the compiler's target
 * macros. An optional override, kept in a function-local static, replaces that value until reset.
 * current() reads the override first, and osName and the is* checks go through current().
 */
#include "platform/platform.h"

#include <optional>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace {
std::optional<PlatformKind> &overridden()
{
    static std::optional<PlatformKind> kind;
    return kind;
}
} // namespace

namespace Platform {
PlatformKind buildOs()
{
#if defined(Q_OS_WIN) || defined(_WIN32)
    return PlatformKind::Windows;
#elif defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    // TARGET_OS_IPHONE is set for Apple's non-Mac targets in general, so all of them count as IOS
    // here.
    return PlatformKind::IOS;
#else
    return PlatformKind::MacOS;
#endif
#elif defined(__linux__)
    return PlatformKind::Linux;
#else
    return PlatformKind::Other;
#endif
}

// value_or evaluates buildOs() even when an override is set; that call only returns a constant.
PlatformKind current() { return overridden().value_or(buildOs()); }
void setCurrent(PlatformKind kind) { overridden() = kind; }
void reset() { overridden().reset(); }

QString osName()
{
    switch (current()) {
    case PlatformKind::Windows: return QStringLiteral("windows");
    case PlatformKind::MacOS: return QStringLiteral("macos");
    case PlatformKind::IOS: return QStringLiteral("ios");
    case PlatformKind::Android: return QStringLiteral("android");
    case PlatformKind::Linux: return QStringLiteral("linux");
    case PlatformKind::Other: break;
    }
    return QStringLiteral("other");
}
} // namespace Platform
