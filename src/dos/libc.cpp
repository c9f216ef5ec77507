// The few C library functions the program's code and the compiler's own code call, for a .COM
// with no C library beneath it: block copies and fills, string length and comparison, snprintf
// for the program's messages, mktime with the TZ variable, and the 64-bit divisions that 32-bit
// code gets from libgcc.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "dos/posix_tz.h"
#include "dos/services.h"
#include "hw/dos.h"

extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  while (size-- > 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d <= s) return memcpy(to, from, size);
  while (size-- > 0) d[size] = s[size];
  return to;
}

void* memset(void* to, int value, std::size_t size) {
  auto* d = static_cast<unsigned char*>(to);
  while (size-- > 0) *d++ = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, std::size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; size > 0; --size, ++x, ++y)
    if (*x != *y) return *x - *y;
  return 0;
}

std::size_t strlen(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// 64-bit division, as libgcc provides it to 32-bit code: by a divisor of 32 bits in two DIV
// instructions, else bit by bit.
std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder) {
  std::uint64_t q = 0;
  if ((d >> 32) == 0) {
    const auto d32 = static_cast<std::uint32_t>(d);
    std::uint32_t high = static_cast<std::uint32_t>(n >> 32), low = static_cast<std::uint32_t>(n);
    std::uint32_t r = 0, q_high, q_low;
    __asm__("divl %4" : "=a"(q_high), "=d"(r) : "a"(high), "d"(0u), "rm"(d32));
    __asm__("divl %4" : "=a"(q_low), "=d"(r) : "a"(low), "d"(r), "rm"(d32));
    q = (static_cast<std::uint64_t>(q_high) << 32) | q_low;
    if (remainder) *remainder = r;
    return q;
  }
  std::uint64_t r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = (r << 1) | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= std::uint64_t{1} << bit;
    }
  }
  if (remainder) *remainder = r;
  return q;
}

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) {
  return __udivmoddi4(n, d, nullptr);
}

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t r;
  __udivmoddi4(n, d, &r);
  return r;
}

std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
  const bool negative = (n < 0) != (d < 0);
  const std::uint64_t q = __udivmoddi4(n < 0 ? 0 - static_cast<std::uint64_t>(n) : n,
                                       d < 0 ? 0 - static_cast<std::uint64_t>(d) : d, nullptr);
  return static_cast<std::int64_t>(negative ? 0 - q : q);
}

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
  std::uint64_t r;
  __udivmoddi4(n < 0 ? 0 - static_cast<std::uint64_t>(n) : n,
               d < 0 ? 0 - static_cast<std::uint64_t>(d) : d, &r);
  return static_cast<std::int64_t>(n < 0 ? 0 - r : r);
}

// snprintf for the program's own messages: %d, %u, %x, %c, %s and %%, without widths.
int vsnprintf(char* out, std::size_t size, const char* format, va_list arguments) {
  std::size_t length = 0;
  auto put = [&](char c) {
    if (length + 1 < size) out[length] = c;
    ++length;
  };
  auto put_number = [&](std::uint32_t value, unsigned base, bool negative) {
    char digits[12];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value % base];
      value /= base;
    } while (value != 0);
    if (negative) put('-');
    while (n > 0) put(digits[--n]);
  };
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    switch (*++p) {
      case 'd': {
        const int v = va_arg(arguments, int);
        put_number(v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v), 10,
                   v < 0);
        break;
      }
      case 'u':
        put_number(va_arg(arguments, unsigned), 10, false);
        break;
      case 'x':
        put_number(va_arg(arguments, unsigned), 16, false);
        break;
      case 'c':
        put(static_cast<char>(va_arg(arguments, int)));
        break;
      case 's':
        for (const char* s = va_arg(arguments, const char*); *s != '\0'; ++s) put(*s);
        break;
      case '\0':
        --p;
        break;
      default:
        put(*p);
        break;
    }
  }
  if (size > 0) out[length < size ? length : size - 1] = '\0';
  return static_cast<int>(length);
}

int snprintf(char* out, std::size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int n = vsnprintf(out, size, format, arguments);
  va_end(arguments);
  return n;
}

// The local time from DOS, converted under the TZ variable of the environment block.
time_t mktime(tm* local) {
  char tz[64];
  const bool have_tz = dos::find_environment_variable("TZ", tz, sizeof tz);
  const dos::LocalTime t = {.year = local->tm_year + 1900,
                            .month = local->tm_mon + 1,
                            .day = local->tm_mday,
                            .hour = local->tm_hour,
                            .minute = local->tm_min,
                            .second = local->tm_sec};
  return dos::local_time_to_utc(t, have_tz ? tz : nullptr);
}

}  // extern "C"

extern "C" char* strchr(const char* text, int c) {
  for (;; ++text) {
    if (*text == static_cast<char>(c)) return const_cast<char*>(text);
    if (*text == '\0') return nullptr;
  }
}
