/*
 * Windows form of LocalTime::of, using localtime_s.
 */
#if defined(_WIN32)
#include "common/local_time.h"

std::tm LocalTime::of(std::time_t instant)
{
    std::tm local{};
    localtime_s(&local, &instant);
    return local;
}
#endif
