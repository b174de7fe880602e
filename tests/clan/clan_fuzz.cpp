// libFuzzer target: clan packets (0x70 to 0x7F) as a Warcraft III server sends them, through a whole bot
// logged on to chat as Warcraft III with the clan list shown. The input is a run of packets, each a byte
// for the id (its low four bits) and a byte for the body's length, then the body. The clock runs a second
// after each packet, then the clan list's popup acts on the first and the last member and one beyond. It
// aborts when a line longer than the queue lets out was sent; the sanitizers catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "../commands/acts_checks.h"

namespace {

void logOnAsWarcraft3(quarvel::test::BotHarness& h) {
    using namespace quarvel::test;
    h.dir.write("settings.ini",
                "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\n[Clan]\r\nAutoClanRank=True\r\n");
    h.dir.write("profiles/Main.ini",
                "[Config]\r\nusername=QuarvelBot\r\npassword=pw\r\ncdkey=922X-947Y-4EEH-VHJ7-DXFP-W8X4-NF\r\n"
                "expkey=G489ZV9YBGXJCJCYMD8E7NXMHV\r\nproduct=PX3W\r\nserver=10.0.0.1\r\nhome=Home\r\n"
                "usebnls=False\r\ntrigger=!\r\n");
    h.dir.write("users.txt", "\"Chief\",90,\"\",\"\"\r\n");
    h.dir.write("ranks.txt",
                "{Chieftan|90|C|True|Hi}\r\n{Peon|20||False|}\r\n[Chieftan]=Chieftan\r\n[Peon]=Peon\r\n");
    writeStarcraftFiles(h.dir);
    for (const char* file : {"war3/war3.exe", "war3/Storm.dll", "war3/Game.dll"}) h.dir.write(file, "x");
    h.bot.Load();
    h.bot.onMainWindowShown();
    h.bot.mnuConnect();
    h.bnet.injectConnected();
    h.bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("PX3W 0 0 0") + nt("QuarvelBot")));
    h.bnet.injectData(chatEvent(7, "QuarvelBot", "Home"));
}

// No clan packet makes the bot send a line longer than the queue lets out.
void checkSent(const quarvel::test::BotHarness& h) {
    const auto found = quarvel::test::forbiddenLines(h, std::numeric_limits<int>::max());
    if (!found.empty()) {
        std::fprintf(stderr, "%s\n", found.front().c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarvel::test;
    BotHarness h;
    logOnAsWarcraft3(h);
    size_t at = 0;
    while (at + 2 <= size) {
        const auto id = static_cast<uint8_t>(0x70 | (data[at] & 0x0F));
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        h.bnet.injectData(bncs(id, std::string_view(reinterpret_cast<const char*>(data) + at + 2, length)));
        h.clock.advance(1000);
        at += 2 + length;
    }
    const size_t members = h.bot.clanList().items().size();
    for (size_t index : {size_t{0}, members == 0 ? 0 : members - 1, members}) {
        h.bot.clanPromote(index);
        h.bot.clanDemote(index);
        h.bot.clanRemove(index);
    }
    h.bot.consoleCommand("/cinfo");
    h.clock.advance(120000);
    checkSent(h);
    return 0;
}
