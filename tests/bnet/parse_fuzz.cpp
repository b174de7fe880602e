// libFuzzer target: arbitrary bytes on the chat socket and on the BNLS socket of a connected bot.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "connection_harness.h"

namespace {

using namespace quarvel;
using namespace quarvel::test;

// A fresh connection per input, so an input's coverage does not hang on what the inputs before it left
// behind; only the folder with the game files is shared, because creating one per input is slow.
struct FuzzBot {
    static TempFolder& folder() {
        static TempFolder dir;
        static const bool filled = [] {
            writeStarcraftFiles(dir);
            return true;
        }();
        (void)filled;
        return dir;
    }
    VirtualClock clock;
    ConsoleRecorder view;
    FakeDesktop desktop;
    BotSettings settings;
    BotFolder botFolder{folder().path()};
    LogFiles logs{botFolder, clock, settings};
    Console console{clock, view, logs, settings};
    FakeTransport bnet, bnls;
    BotConfig config;
    ChatState chat;
    keyhash::KeyHashLibrary keys;
    FakeHostLookup lookups;
    RecordedEvents events;
    ConnectionManager connection{{bnet, bnls, clock, clock, console, desktop, settings, config, chat, keys,
                                  botFolder, lookups, events, events}};

    FuzzBot() {
        useTestAccount(config, "10.0.0.1", /*usebnls=*/false);
        connection.Connect();
        bnet.injectConnected();
        bnls.injectConnected();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBot h;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the socket and a split point, so packets also arrive in pieces.
    if (bytes.empty()) return 0;
    const auto control = static_cast<uint8_t>(bytes[0]);
    const std::string_view rest = bytes.substr(1);
    const size_t split = rest.empty() ? 0 : control % (rest.size() + 1);
    FakeTransport& socket = (control & 0x80) ? h.bnls : h.bnet;
    socket.injectData(rest.substr(0, split));
    socket.injectData(rest.substr(split));
    return 0;
}
