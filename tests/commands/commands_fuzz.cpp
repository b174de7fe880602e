// libFuzzer target: command lines through a whole operator bot. The input is up to eight lines; the first
// byte of each picks the speaker (from a guest to a master) and whether the line is whispered, the rest is
// said. After each line the bot gets two minutes to let its queue out, then the queue is cleared. It aborts
// when a line longer than the queue lets out was sent, or a ban or kick reached a user whose access is at
// or above the speaker's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "acts_checks.h"

namespace quarvel::test {
namespace {

constexpr size_t kMaxLines = 8;

struct Speaker {
    const char* name;
    int access;
};
constexpr std::array<Speaker, 9> kSpeakers = {{{"Guest", 0},
                                               {"Ten", 10},
                                               {"Twenty", 20},
                                               {"Fifty", 50},
                                               {"Sixty", 60},
                                               {"Seventy", 70},
                                               {"Eighty", 80},
                                               {"Ninety", 90},
                                               {"Master", 100}}};

std::string usersFile() {
    std::string file;
    for (const Speaker& s : kSpeakers)
        if (s.access > 0)
            file += "\"" + std::string(s.name) + "\"," + std::to_string(s.access) + ",\"\",\"\"\r\n";
    return file;
}

// Every line sent since the last call is checked, then forgotten.
void checkSent(ChannelBot& b, int speakerAccess) {
    const std::vector<std::string> found = forbiddenLines(b.h, speakerAccess);
    if (!found.empty()) {
        std::fprintf(stderr, "%s\n", found.front().c_str());
        std::abort();
    }
    b.h.bnet.clearSent();
}

}  // namespace
}  // namespace quarvel::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarvel::test;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    ChannelBot b;
    std::vector<std::pair<std::string, uint32_t>> present;
    for (const Speaker& s : kSpeakers) present.emplace_back(s.name, 40);
    b.enter("", usersFile(), "Home", 40, present);
    for (size_t n = 0; n < kMaxLines && !input.empty(); ++n) {
        const size_t end = std::min(input.find('\n'), input.size());
        const std::string_view record = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (record.empty()) continue;
        const auto pick = static_cast<uint8_t>(record[0]);
        const Speaker& speaker = kSpeakers[pick % kSpeakers.size()];
        const int access = accessNow(b.h, speaker.name);
        const std::string text(record.substr(1));
        if (pick & 0x80)
            b.whisper(speaker.name, text);
        else
            b.say(speaker.name, text);
        b.h.clock.advance(120000);
        // The speaker may have lowered his own access on the way; what he did, he did with the higher.
        checkSent(b, std::max(access, accessNow(b.h, speaker.name)));
        b.h.bot.inputLine("/scq");
        b.h.clock.advance(5000);
        b.h.bnet.clearSent();
    }
    return 0;
}
