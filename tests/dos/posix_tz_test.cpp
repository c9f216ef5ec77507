// The DOS build's conversion of the local date and time under TZ, against glibc's mktime under
// the same TZ, over a table of zones and times around the year and its daylight-saving changes
// (not the hour a change back repeats, which either reading fits).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "dos/posix_tz.h"

namespace {

std::int32_t glibc_seconds(const dos::LocalTime& t, const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
  tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;
  return static_cast<std::int32_t>(mktime(&local));
}

TEST(PosixTz, AgreesWithGlibc) {
  const char* zones[] = {"UTC0",
                         "CET-1",
                         "EST5EDT",
                         "CET-1CEST,M3.5.0,M10.5.0/3",
                         "PST8PDT",
                         "JST-9",
                         "IST-5:30",
                         "<+0330>-3:30",
                         "AEST-10AEDT,M10.1.0,M4.1.0/3",
                         "NZST-12NZDT,M9.5.0,M4.1.0/3",
                         "EST5EDT,J60/2,J300/2"};
  const dos::LocalTime times[] = {
      {1980, 1, 1, 0, 0, 0},    {1999, 12, 31, 23, 59, 59}, {2000, 2, 29, 12, 0, 0},
      {2023, 3, 12, 1, 59, 59}, {2023, 3, 12, 3, 0, 0},     {2023, 11, 5, 0, 59, 59},
      {2023, 11, 5, 3, 0, 0},   {2024, 3, 31, 1, 0, 0},     {2024, 3, 31, 4, 0, 0},
      {2024, 10, 27, 0, 30, 0}, {2024, 10, 27, 4, 0, 0},    {2026, 7, 1, 12, 0, 0},
      {2024, 4, 7, 3, 30, 0},   {2026, 12, 25, 0, 0, 0},    {2037, 6, 15, 8, 30, 0},
      {2038, 1, 19, 3, 14, 7},  {2050, 6, 1, 12, 0, 0},     {2099, 12, 31, 23, 59, 59}};
  const char* saved = std::getenv("TZ");
  for (const char* zone : zones) {
    for (const dos::LocalTime& t : times) {
      EXPECT_EQ(dos::local_time_to_utc(t, zone), glibc_seconds(t, zone))
          << zone << " " << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":"
          << t.minute << ":" << t.second;
    }
  }
  if (saved) {
    setenv("TZ", saved, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(PosixTz, WithoutTzTheClockIsUtc) {
  const dos::LocalTime t = {2026, 12, 25, 0, 0, 0};
  EXPECT_EQ(dos::local_time_to_utc(t, nullptr), 1798156800);
  EXPECT_EQ(dos::local_time_to_utc(t, ""), 1798156800);
  EXPECT_EQ(dos::local_time_to_utc(t, "not a zone"), 1798156800);
}

}  // namespace
