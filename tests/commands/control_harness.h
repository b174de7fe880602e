// A whole bot in its home channel for the control and information commands: users "a<level>" hold the
// access levels around every threshold, commands are whispered back, and everything the bot does in
// answer (chat lines, other packets, window changes) is read back in order after the queue's pacing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "commands_bot_harness.h"

namespace quarvel::test {

inline constexpr const char* kStarcraftStat = "RATS 0 0 0 0 0 0 0 0 RATS";

// A packet other than a chat line, as observe() reports it.
inline std::string packetSeen(uint8_t id, std::string_view body) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("packet 0x") + kHex[id >> 4] + kHex[id & 15] + " " + std::string(body);
}

struct ControlBot {
    static constexpr int kLevels[] = {9,  10, 19, 20, 39, 40, 49,  50,  59,
                                      60, 79, 80, 89, 90, 99, 100, 899, 900};
    BotHarness h;

    explicit ControlBot(std::string_view options = "", std::string_view extraUsers = "") {
        std::string users;
        for (int level : kLevels)
            users += "\"a" + std::to_string(level) + "\"," + std::to_string(level) + ",\"\",\"\"\r\n";
        logOnToChat(h, "WhisperCmds=True\r\n" + std::string(options), users + std::string(extraUsers));
        h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
        h.bnet.injectData(chatEvent(1, "QuarvelBot", kStarcraftStat, 0x02));
        h.bnet.injectData(chatEvent(1, "a20", kStarcraftStat));  // ping 40
        (void)observe();
    }

    void whisper(std::string_view from, std::string_view text) {
        h.bnet.injectData(chatEvent(4, from, text));
    }
    void say(std::string_view from, std::string_view text) { h.bnet.injectData(chatEvent(5, from, text)); }

    // What the bot did since the last look, once the queue has let everything out: chat lines as sent,
    // other packets (the keep-alive left out) and window state changes.
    std::vector<std::string> observe() {
        h.clock.advance(30000);
        std::vector<std::string> seen;
        for (const std::string& s : h.bnet.sent()) {
            const auto id = static_cast<uint8_t>(s[1]);
            if (id == 0x0E)
                seen.push_back(s.substr(4, s.size() - 5));
            else if (id != 0x00)
                seen.push_back(packetSeen(id, s.substr(4)));
        }
        for (WindowState w : h.desktop.stateChanges)
            seen.push_back(w == WindowState::Minimised ? "window minimised"
                           : w == WindowState::Hidden  ? "window hidden"
                                                       : "window normal");
        h.bnet.clearSent();
        h.desktop.stateChanges.clear();
        return seen;
    }
};

// One command whispered by the user one level below its access (nothing happens) and at it (`seen`
// happens; "{me}" stands for the speaker's name).
struct AccessRow {
    const char* said;
    int level;
    std::vector<std::string> seen;
};

inline void expectAccessRows(ControlBot& b, const std::vector<AccessRow>& rows) {
    for (const AccessRow& row : rows) {
        SCOPED_TRACE(std::string(row.said) + " at " + std::to_string(row.level));
        const std::string below = "a" + std::to_string(row.level - 1);
        const std::string at = "a" + std::to_string(row.level);
        b.whisper(below, row.said);
        EXPECT_EQ(b.observe(), std::vector<std::string>{}) << "from " << below;
        std::vector<std::string> expected;
        for (std::string line : row.seen) {
            for (size_t p = line.find("{me}"); p != std::string::npos; p = line.find("{me}"))
                line.replace(p, 4, at);
            expected.push_back(line);
        }
        b.whisper(at, row.said);
        EXPECT_EQ(b.observe(), expected);
    }
}

}  // namespace quarvel::test
