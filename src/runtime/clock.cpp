#include "runtime/clock.h"

#include <ctime>

#include "hw/dos.h"

namespace runtime {

std::int32_t time(std::int32_t* result) {
  const dos::DateTime now = dos::get_date_time();
  tm local{};
  local.tm_year = now.year - 1900;
  local.tm_mon = now.month - 1;
  local.tm_mday = now.day;
  local.tm_hour = now.hour;
  local.tm_min = now.minute;
  local.tm_sec = now.second;
  local.tm_isdst = -1;  // DOS keeps no daylight-saving flag: TZ decides
  const auto seconds = static_cast<std::int32_t>(mktime(&local));
  if (result) *result = seconds;
  return seconds;
}

}  // namespace runtime
