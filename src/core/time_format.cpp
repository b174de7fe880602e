/*
 * Renders a LocalTime as fixed, locale-independent text; the combined formats reuse formatTime for
 * their time part. Each field is reduced modulo the width of its slot (100, 1000 or 10000), so a
 * stray value cannot grow the text past the small snprintf buffers. Month names come from kMonths.
 */
#include "core/time_format.h"

#include <cstdio>

namespace quarvel {
namespace {
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

std::string formatTime(const LocalTime& t) {
    char buf[16];
    snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

std::string formatTimeMilli(const LocalTime& t) {
    char buf[8];
    snprintf(buf, sizeof buf, ":%03d", t.millisecond % 1000);
    return formatTime(t) + buf;
}

std::string formatLogDate(const LocalTime& t) {
    char buf[16];
    snprintf(buf, sizeof buf, "%02d-%02d-%02d", t.month % 100, t.day % 100, t.year % 100);
    return buf;
}

std::string formatShortDate(const LocalTime& t) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d/%d/%04d", t.month % 100, t.day % 100, t.year % 10000);
    return buf;
}

std::string formatDebugStamp(const LocalTime& t) {
    // A month outside 1..12 falls back to index 0 instead of reading outside kMonths.
    const int m = (t.month >= 1 && t.month <= 12) ? t.month - 1 : 0;
    char buf[16];
    snprintf(buf, sizeof buf, "%02d/%s ", t.day % 100, kMonths[m]);
    return buf + formatTime(t);
}

std::string formatSortableDateTime(const LocalTime& t) {
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d ", t.year % 10000, t.month % 100, t.day % 100);
    return buf + formatTime(t);
}

}  // namespace quarvel
