#include "fakes/server_quota.h"

namespace quarvel::test {

int ServerQuota::units(size_t length) {
    const size_t u = (length + kCharactersPerUnit - 1) / kCharactersPerUnit;
    return u == 0 ? 1 : static_cast<int>(u);
}

std::string ServerQuota::commandQuotaText() const {
    return "You are sending commands to " + serverName_ +
           " too quickly and risk being disconnected for flooding. Please slow down.";
}

ServerQuota::Result ServerQuota::receive(uint64_t serverMs, std::string_view line) {
    if (line.size() > kLongestLine) return {Verdict::TooLong, std::string(kLineTooLong)};
    const uint64_t second = serverMs / 1000;
    while (!counted_.empty() && second - counted_.front().second >= kWindowSeconds) counted_.pop_front();
    int total = units(line.size());
    for (const Counted& c : counted_) total += c.units;
    counted_.push_back({second, units(line.size())});
    if (total >= kUnitsClosed) return {Verdict::Disconnect, {}};
    if (total >= kUnitsDropped) {
        const bool command = !line.empty() && line.front() == '/';
        return {Verdict::Dropped, command ? commandQuotaText() : std::string(kMessageQuota)};
    }
    return {};
}

}  // namespace quarvel::test
