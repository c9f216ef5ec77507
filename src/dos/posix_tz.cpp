#include "dos/posix_tz.h"

namespace dos {
namespace {

constexpr std::int32_t day_seconds = 86400;

bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the first of January of `year`.
std::int32_t days_to_year(int year) {
  std::int32_t days = 0;
  for (int y = 1970; y < year; ++y) days += is_leap(y) ? 366 : 365;
  for (int y = year; y < 1970; ++y) days -= is_leap(y) ? 366 : 365;
  return days;
}

// Day of the year, from 0.
int day_of_year(int year, int month, int day) {
  int days = day - 1;
  for (int m = 1; m < month; ++m) days += days_in_month(year, m);
  return days;
}

struct Rule {
  char kind = 'M';  // 'M': month, week, weekday; 'J': day 1..365 without Feb 29; 'D': day 0..365
  int month = 0, week = 0, weekday = 0, day = 0;
  std::int32_t time = 2 * 3600;  // local time of the change
};

struct Zone {
  std::int32_t standard_west = 0;  // seconds to add to standard local time for UTC
  bool daylight = false;
  std::int32_t daylight_west = 0;
  Rule start, end;
};

class Reader {
 public:
  explicit Reader(const char* text) : p_(text) {}
  char peek() const { return *p_; }
  bool take(char c) {
    if (*p_ != c) return false;
    ++p_;
    return true;
  }
  bool name() {
    int length = 0;
    if (take('<')) {
      while (*p_ != '\0' && *p_ != '>') ++p_, ++length;
      return take('>') && length >= 3;
    }
    while ((*p_ >= 'A' && *p_ <= 'Z') || (*p_ >= 'a' && *p_ <= 'z')) ++p_, ++length;
    return length >= 3;
  }
  bool number(int* value) {
    if (*p_ < '0' || *p_ > '9') return false;
    *value = 0;
    while (*p_ >= '0' && *p_ <= '9') *value = *value * 10 + (*p_++ - '0');
    return true;
  }
  // [+-]hh[:mm[:ss]] in seconds.
  bool offset(std::int32_t* seconds) {
    const bool negative = take('-');
    if (!negative) take('+');
    int h = 0, m = 0, s = 0;
    if (!number(&h)) return false;
    if (take(':') && !number(&m)) return false;
    if (take(':') && !number(&s)) return false;
    *seconds = (h * 3600 + m * 60 + s) * (negative ? -1 : 1);
    return true;
  }
  bool rule(Rule* r) {
    if (take('M')) {
      r->kind = 'M';
      if (!number(&r->month) || !take('.') || !number(&r->week) || !take('.') ||
          !number(&r->weekday))
        return false;
      if (r->month < 1 || r->month > 12 || r->week < 1 || r->week > 5 || r->weekday > 6)
        return false;
    } else {
      r->kind = take('J') ? 'J' : 'D';
      if (!number(&r->day)) return false;
    }
    if (take('/') && !offset(&r->time)) return false;
    return true;
  }

 private:
  const char* p_;
};

bool read_zone(const char* tz, Zone* zone) {
  Reader r(tz);
  if (!r.name() || !r.offset(&zone->standard_west)) return false;
  if (r.peek() == '\0') return true;
  if (!r.name()) return false;
  zone->daylight = true;
  zone->daylight_west = zone->standard_west - 3600;
  if (r.peek() != ',' && r.peek() != '\0' && !r.offset(&zone->daylight_west)) return false;
  zone->start = Rule{.kind = 'M', .month = 3, .week = 2};
  zone->end = Rule{.kind = 'M', .month = 11, .week = 1};
  if (r.take(',')) {
    if (!r.rule(&zone->start) || !r.take(',') || !r.rule(&zone->end)) return false;
  }
  return r.peek() == '\0';
}

// Seconds from the start of `year` (local) to the rule's change.
std::int32_t rule_seconds(const Rule& rule, int year) {
  int yday = 0;
  if (rule.kind == 'J') {
    yday = rule.day - 1;
    if (is_leap(year) && rule.day >= 60) ++yday;
  } else if (rule.kind == 'D') {
    yday = rule.day;
  } else {
    const int first = day_of_year(year, rule.month, 1);
    // 1970-01-01 was a Thursday (weekday 4).
    const int first_weekday = static_cast<int>((days_to_year(year) + first + 4) % 7 + 7) % 7;
    int day = (rule.weekday - first_weekday + 7) % 7 + (rule.week - 1) * 7;
    while (day >= days_in_month(year, rule.month)) day -= 7;
    yday = first + day;
  }
  return yday * day_seconds + rule.time;
}

}  // namespace

std::int32_t local_time_to_utc(const LocalTime& local, const char* tz) {
  // From 2038 on the seconds pass what 32 bits hold: they wrap, as a 32-bit time_t does, which
  // keeps their low bits (all the program takes of the clock) those of the true count.
  const std::uint32_t year_start =
      static_cast<std::uint32_t>(days_to_year(local.year)) * std::uint32_t{day_seconds};
  const std::int32_t in_year = day_of_year(local.year, local.month, local.day) * day_seconds +
                               local.hour * 3600 + local.minute * 60 + local.second;
  Zone zone;
  if (tz == nullptr || !read_zone(tz, &zone)) zone = Zone{};
  std::int32_t west = zone.standard_west;
  if (zone.daylight) {
    // The changes as UTC seconds into the year: the start is given in standard time, the end
    // in daylight-saving time.
    const std::int32_t start = rule_seconds(zone.start, local.year) + zone.standard_west;
    const std::int32_t end = rule_seconds(zone.end, local.year) + zone.daylight_west;
    // The local time read as standard time must lie after the start, read as daylight-saving
    // time before the end.
    const std::int32_t as_standard = in_year + zone.standard_west;
    const std::int32_t as_daylight = in_year + zone.daylight_west;
    const bool in_daylight = start < end ? as_standard >= start && as_daylight < end
                                         : as_standard >= start || as_daylight < end;
    if (in_daylight) west = zone.daylight_west;
  }
  return static_cast<std::int32_t>(year_start + static_cast<std::uint32_t>(in_year) +
                                   static_cast<std::uint32_t>(west));
}

}  // namespace dos
