#pragma once
// The broken-down local time of an instant. The C library's thread-safe form
// differs by system (localtime_r, localtime_s): each lives in a file of its own.
#include <ctime>

namespace LocalTime {
std::tm of(std::time_t instant);
}
