#pragma once
#include <QString>
#include <chrono>

// Local date-time texts with microsecond precision.
namespace DateTimeText {
using Clock = std::chrono::system_clock;

// "2026-12-15 04:13:30.123" plus three digits of microseconds when not zero.
QString display(Clock::time_point t = Clock::now());
// "2026-12-15T04:13:30.123" (ISO 8601 extended, no zone), microseconds likewise.
QString iso(Clock::time_point t = Clock::now());
// Milliseconds since 1970-01-01 UTC.
qint64 epochMillis(Clock::time_point t = Clock::now());
} // namespace DateTimeText
