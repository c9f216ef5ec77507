// Local time to UTC under a TZ variable in the POSIX form: "UTC0", "CET-1", "EST5EDT",
// "CET-1CEST,M3.5.0,M10.5.0/3". A daylight-saving zone without rules of its own changes on the
// second Sunday of March and the first Sunday of November at 2:00, as glibc's default rules do.
#pragma once

#include <cstdint>

namespace dos {

struct LocalTime {
  int year;   // 1970..2099
  int month;  // 1..12
  int day;
  int hour;
  int minute;
  int second;
};

// Seconds since 1970-01-01 00:00 UTC of the local time under `tz`; an empty or unreadable TZ,
// or none at all (null), is taken as UTC.
std::int32_t local_time_to_utc(const LocalTime& local, const char* tz);

}  // namespace dos
