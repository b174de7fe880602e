// Fixed, locale-independent date and time texts (24-hour clock, English month names).
#pragma once

#include <string>

#include "core/ports/clock.h"

namespace quarvel {

[[nodiscard]] std::string formatTime(const LocalTime& t);        // "14:03:22"
[[nodiscard]] std::string formatTimeMilli(const LocalTime& t);   // "14:03:22:045"
[[nodiscard]] std::string formatLogDate(const LocalTime& t);     // "12-11-26" (mm-dd-yy)
[[nodiscard]] std::string formatDebugStamp(const LocalTime& t);  // "11/Dec 14:03:22"
// "12/11/2026" (month/day/year, no leading zeros): the short date the time command shows.
[[nodiscard]] std::string formatShortDate(const LocalTime& t);
// "2026-12-11 14:03:22": character order is time order.
[[nodiscard]] std::string formatSortableDateTime(const LocalTime& t);

}  // namespace quarvel
