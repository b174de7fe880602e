// A queue that records the lines handed to it, for the handlers that only queue.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "channel/line_queue.h"

namespace quarvel::test {

// Defaulted equality lets tests compare whole vectors of queued lines, and PrintTo makes gtest
// print each failure as {"text", priority}.
struct QueuedLine {
    std::string text;
    int priority;
    bool operator==(const QueuedLine&) const = default;
};
inline void PrintTo(const QueuedLine& l, std::ostream* os) {
    *os << "{\"" << l.text << "\", " << l.priority << "}";
}

// Each override only records its arguments and sends nothing: credit sums every charged amount,
// and creditTickResets counts the resets.
class RecordingQueue : public QueueControl {
  public:
    void QueueLine(std::string_view text, int16_t priority) override {
        lines.push_back({std::string(text), priority});
    }
    void SmartBanPurge(std::string_view name) override { purged.emplace_back(name); }
    void chargeCredit(int32_t units) override { credit += units; }
    void resetCreditTick() override { ++creditTickResets; }
    void onServerError(std::string_view text) override { errors.emplace_back(text); }
    std::vector<QueuedLine> lines;
    std::vector<std::string> purged, errors;
    int credit = 0, creditTickResets = 0;
};

}  // namespace quarvel::test
