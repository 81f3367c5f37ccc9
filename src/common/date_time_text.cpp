/*
 * Formats a system-clock instant as local date and time with milliseconds, adding three
 * microsecond digits only when they are not zero; also gives epoch milliseconds.
 */
#include "common/date_time_text.h"

#include "common/local_time.h"

namespace {
QString format(DateTimeText::Clock::time_point t, char separator)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(t.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    long long micros = (sinceEpoch - seconds).count();
    // Before 1970 the remainder is negative: -1.5 s truncates to -1 s and -500000 µs, which
    // becomes -2 s and 500000 µs.
    if (micros < 0) {
        micros += 1000000;
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t tt = static_cast<std::time_t>(seconds.count());
    const std::tm local = LocalTime::of(tt);
    QString text = QString::asprintf("%04d-%02d-%02d%c%02d:%02d:%02d.%03lld", local.tm_year + 1900, local.tm_mon + 1,
                                     local.tm_mday, separator, local.tm_hour, local.tm_min, local.tm_sec, micros / 1000);
    // For example, 123456 µs prints ".123456", while 123000 µs stops at ".123".
    if (micros % 1000 != 0)
        text += QString::asprintf("%03lld", micros % 1000);
    return text;
}
} // namespace

namespace DateTimeText {
QString display(Clock::time_point t) { return format(t, ' '); }
QString iso(Clock::time_point t) { return format(t, 'T'); }
qint64 epochMillis(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
} // namespace DateTimeText
