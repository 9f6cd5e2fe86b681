/*
 * Converts between tick counts, calendar parts and two text forms. Both text forms pass through
 * Parts: FromParts turns the date into days from 1970 and adds the time of day, and ToParts splits
 * ticks back the same way. ParseInvariant checks ranges before it calls FromParts, which itself
 * checks nothing.
 */
#include "core/util/date_time.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace core {

namespace {
constexpr engine::WallTicks kTicksPerDay = 86'400 * engine::kTicksPerSecond;

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years run from 1 March here, so a leap day comes last and January and February count towards
  // the year before. 1970-01-01 becomes day 306 of year 1969, which sums to 719468 and so returns
  // 0.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to keep yoe within
  // 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes the leap days out before dividing by 365; otherwise the last day of an era, 146096,
  // would give year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = (long long)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(y + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1..12, since it indexes the table.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits decimal digits at pos.
bool ReadNumber(std::string_view text, std::size_t& pos, int maxDigits, int& out) {
  std::size_t end = pos;
  while (end < text.size() && end - pos < std::size_t(maxDigits) && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == pos) return false;
  // The scan above left only digits, at most four for the callers here, so the conversion can
  // neither fail nor overflow.
  std::from_chars(text.data() + pos, text.data() + end, out);
  pos = end;
  return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}
}  // namespace

DateTime DateTime::FromParts(const Parts& p) {
  const long long days = DaysFromCivil(p.year, unsigned(p.month), unsigned(p.day));
  const long long secs = (long long)p.hour * 3600 + (long long)p.minute * 60 + p.second;
  return {engine::kUnixEpochTicks + days * kTicksPerDay + secs * engine::kTicksPerSecond + p.fraction};
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  return FromParts(Parts{year, month, day, hour, minute, second, 0});
}

DateTime::Parts DateTime::ToParts() const {
  const engine::WallTicks sinceEpoch = ticks - engine::kUnixEpochTicks;
  long long days = sinceEpoch / kTicksPerDay;
  engine::WallTicks inDay = sinceEpoch % kTicksPerDay;
  // Before 1970 the remainder is negative, so a day is borrowed: one tick before the epoch becomes
  // day -1 with the last tick of that day, not day 0 with a negative time.
  if (inDay < 0) {
    inDay += kTicksPerDay;
    --days;
  }
  Parts p;
  CivilFromDays(days, p.year, p.month, p.day);
  const long long secs = inDay / engine::kTicksPerSecond;
  p.hour = int(secs / 3600);
  p.minute = int(secs / 60 % 60);
  p.second = int(secs % 60);
  p.fraction = int(inDay % engine::kTicksPerSecond);
  return p;
}

DateTime DateTime::AddSeconds(double seconds) const {
  // Rounds to the nearest tick, so 0.5 adds 5,000,000 ticks; a negative value moves back.
  return {ticks + engine::WallTicks(std::llround(seconds * double(engine::kTicksPerSecond)))};
}

DateTime DateTime::TruncatedToSecond() const {
  Parts p = ToParts();
  p.fraction = 0;
  return FromParts(p);
}

std::string DateTime::ToInvariantText() const {
  const Parts p = ToParts();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.month, p.day, p.year, p.hour, p.minute, p.second);
  return buf;
}

std::optional<DateTime> DateTime::ParseInvariant(std::string_view text) {
  Parts p;
  std::size_t pos = 0;
  if (!ReadNumber(text, pos, 2, p.month) || !Expect(text, pos, '/') || !ReadNumber(text, pos, 2, p.day) ||
      !Expect(text, pos, '/') || !ReadNumber(text, pos, 4, p.year) || !Expect(text, pos, ' ') ||
      !ReadNumber(text, pos, 2, p.hour) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, p.minute) ||
      !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, p.second) || pos != text.size())
    return std::nullopt;
  // The month is tested before DaysInMonth uses it. Signs are never read, so the time fields need
  // only upper limits; 02/30/2024 fails because that month has 29 days.
  if (p.year < 1 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > DaysInMonth(p.year, p.month) || p.hour > 23 ||
      p.minute > 59 || p.second > 59)
    return std::nullopt;
  return FromParts(p);
}

std::string DateTime::ToIsoText() const {
  const Parts p = ToParts();
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
  // Padding to seven digits keeps the scale: one tick prints as .0000001.
  if (p.fraction != 0) std::snprintf(buf + n, sizeof buf - std::size_t(n), ".%07d", p.fraction);
  return buf;
}

}  // namespace core
