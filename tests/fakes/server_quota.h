// A chat server's own line quota, as measured on a server with its stock settings: every line (talk or
// command) costs ceil(length / 40) units, at least 1; the units of the last 5 whole seconds of the
// server's clock count; a line that brings them to 5 is dropped with an error event, and still counts;
// at 10 the server closes the connection. Lines above 200 characters are refused outright.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::test {

class ServerQuota {
  public:
    enum class Verdict { Accepted, Dropped, TooLong, Disconnect };
    struct Result {
        Verdict verdict = Verdict::Accepted;
        std::string error;  // the text of the error event (id 19), empty when accepted
    };

    static constexpr int kUnitsDropped = 5;
    static constexpr int kUnitsClosed = 10;
    static constexpr int kWindowSeconds = 5;
    static constexpr int kCharactersPerUnit = 40;
    static constexpr size_t kLongestLine = 200;
    static constexpr std::string_view kMessageQuota = "Your message quota has been exceeded!";
    static constexpr std::string_view kLineTooLong = "Your line length quota has been exceeded!";

    explicit ServerQuota(std::string serverName = "Quarvel Test Realm")
        : serverName_(std::move(serverName)) {}

    // One line arriving at `serverMs` on the server's clock.
    Result receive(uint64_t serverMs, std::string_view line);
    [[nodiscard]] std::string commandQuotaText() const;
    [[nodiscard]] static int units(size_t length);

  private:
    struct Counted {
        uint64_t second;
        int units;
    };
    std::string serverName_;
    std::deque<Counted> counted_;
};

// The lines of the measurement: greetings of 110 characters (3 units each), numbered from 1.
inline std::string greeting(int i) {
    std::string s = "Welcome to the channel, greeting number " + std::to_string(i) + " ";
    return s + std::string(110 - s.size(), '.');
}
inline std::vector<std::string> tenGreetings() {
    std::vector<std::string> out;
    for (int i = 1; i <= 10; ++i) out.push_back(greeting(i));
    return out;
}

}  // namespace quarvel::test
