/*
 * Reads the system clocks for the Clock port: a wrapping millisecond count from the monotonic
 * clock, milliseconds since boot with suspended time included, and the local wall-clock time split
 * into fields.
 */
#include "app/qt_clock.h"

#include <QDateTime>
#include <ctime>

namespace quarvel {

uint32_t QtClock::tickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 5 s and 2,500,000 ns give 5002 ms.
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so the count wraps to zero about every 49.7 days.
    return static_cast<uint32_t>(ms);
}

uint64_t QtClock::systemUptimeMs() const {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

LocalTime QtClock::localTime() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return LocalTime{date.year(),   date.month(),  date.day(), time.hour(),
                     time.minute(), time.second(), time.msec()};
}

}  // namespace quarvel
