// A whole bot logged on to chat through the fake server, for the commands' scenario tests: chat events go
// in as packets, and the chat lines the queue lets out are read back without their frame.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../app/bot_harness.h"
#include "../bnet/connection_harness.h"

namespace quarvel::test {

inline std::string chatEvent(uint32_t id, std::string_view name, std::string_view text, uint32_t flags = 0,
                             uint32_t ping = 40) {
    return bncs(0x0F, dword(id) + dword(flags) + dword(ping) + std::string(12, '\0') + nt(name) + nt(text));
}

// Logs the bot on as QuarvelBot with the trigger "!", the given [Options] lines and users.txt, and forgets
// what it sent on the way.
inline void logOnToChat(BotHarness& h, std::string_view options, std::string_view usersFile) {
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\n" + std::string(options));
    h.dir.write("profiles/Main.ini",
                "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
                "server=10.0.0.1\r\nhome=Home\r\nusebnls=False\r\ntrigger=!\r\n");
    h.dir.write("users.txt", std::string(usersFile));
    writeStarcraftFiles(h.dir);
    h.bot.Load();
    h.bot.onMainWindowShown();
    h.bot.mnuConnect();
    h.bnet.injectConnected();
    h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
    h.bnet.clearSent();
}

// The chat lines sent (packet 0x0E), without their frame.
inline std::vector<std::string> sentChatLines(const BotHarness& h) {
    std::vector<std::string> lines;
    for (const std::string& s : h.bnet.sent())
        if (s.size() > 5 && static_cast<uint8_t>(s[1]) == 0x0E) lines.push_back(s.substr(4, s.size() - 5));
    return lines;
}

// The bot as operator of a channel, with the chat events of its users and the lines it lets out. A test
// writes the files it needs into h.dir, then enters.
struct ChannelBot {
    static constexpr const char* kStatstring = "RATS 0 0 0 0 0 0 0 0 RATS";

    BotHarness h;

    ChannelBot() = default;
    // A bot with a media player to control.
    explicit ChannelBot(MediaPlayer& media) : h({}, {}, nullptr, &media) {}

    // Logs on (see logOnToChat) and enters `channel` as its operator, with `ownPing`; `present`: the users
    // already there, with their pings.
    void enter(std::string_view options, std::string_view usersFile, std::string_view channel = "Home",
               uint32_t ownPing = 40, const std::vector<std::pair<std::string, uint32_t>>& present = {}) {
        logOnToChat(h, options, usersFile);
        h.bnet.injectData(chatEvent(7, "QuarvelBot", channel));
        h.bnet.injectData(chatEvent(1, "QuarvelBot", kStatstring, 0x02, ownPing));
        for (const auto& [name, ping] : present) h.bnet.injectData(chatEvent(1, name, kStatstring, 0, ping));
        h.clock.advance(60000);
        h.bnet.clearSent();
    }
    void say(std::string_view who, std::string_view text) { h.bnet.injectData(chatEvent(5, who, text)); }
    void whisper(std::string_view who, std::string_view text) { h.bnet.injectData(chatEvent(4, who, text)); }
    void info(std::string_view text) { h.bnet.injectData(chatEvent(18, "", text)); }
    void join(std::string_view who, uint32_t ping = 40) {
        h.bnet.injectData(chatEvent(2, who, kStatstring, 0, ping));
    }
    void leave(std::string_view who) { h.bnet.injectData(chatEvent(3, who, "")); }
    // What the queue let out over the next two minutes.
    std::vector<std::string> takeLines() {
        h.clock.advance(120000);
        auto lines = sentChatLines(h);
        h.bnet.clearSent();
        return lines;
    }
};

}  // namespace quarvel::test
