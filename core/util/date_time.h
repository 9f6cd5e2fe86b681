#pragma once
// A local wall-clock moment, as the device's clock gives it (engine::WallClock
// ticks), with the two text forms the game stores and logs.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clock.h"

namespace core {

struct DateTime {
  engine::WallTicks ticks = 0;  ///< 100 ns ticks since 0001-01-01 00:00 local time. [Limit: >= 0]

  struct Parts {
    int year = 1;    ///< [Limit: 1..9999]
    int month = 1;   ///< [Limit: 1..12]
    int day = 1;     ///< [Limit: 1..31]
    int hour = 0;    ///< [Limit: 0..23]
    int minute = 0;  ///< [Limit: 0..59]
    int second = 0;  ///< [Limit: 0..59]
    int fraction = 0;  ///< 100 ns ticks within the second. [Limit: 0..9999999]
  };

  static DateTime FromParts(const Parts& parts);
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  Parts ToParts() const;

  DateTime AddSeconds(double seconds) const;
  /// The same moment without its fraction of a second.
  DateTime TruncatedToSecond() const;

  /// "12/31/2024 23:59:59": month/day/year, 24-hour clock, no fraction.
  std::string ToInvariantText() const;
  /// Reads the invariant form; one- or two-digit month, day and hour are accepted.
  static std::optional<DateTime> ParseInvariant(std::string_view text);
  /// "2024-12-31T23:59:59", with ".fffffff" when the moment has a fraction.
  std::string ToIsoText() const;

  auto operator<=>(const DateTime&) const = default;
};

}  // namespace core
