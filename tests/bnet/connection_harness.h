// The connection manager and the logon on fakes: sockets in memory, time on the virtual clock.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "../core/console_harness.h"
#include "bnet/chat_events.h"
#include "bnet/connection_manager.h"
#include "core/bot_folder.h"
#include "core/colors.h"
#include "core/console.h"
#include "core/log_files.h"
#include "fakes/bytes.h"
#include "fakes/console_recorder.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_host_lookup.h"
#include "fakes/fake_transport.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {

// Records what the connection hands upwards; `failing` names a call that throws instead.
struct RecordedEvents : ChatEventHandler, SessionEvents {
    void onChatEvent(const ChatEvent& e) override {
        fail("onChatEvent");
        events.push_back(e);
    }
    void OnEnterChat(uint32_t session, const std::string& unique, const std::string&,
                     const std::string&) override {
        fail("OnEnterChat");
        entered.push_back(unique);
        enteredSessions.push_back(session);
    }
    void logonStarted(const Product& product) override {
        fail("logonStarted");
        calls.push_back("logonStarted " + std::string(product.code));
    }
    void chatEntered() override {
        fail("chatEntered");
        calls.push_back("chatEntered");
    }
    void sessionEnded() override {
        fail("sessionEnded");
        calls.push_back("sessionEnded");
    }
    bool otherPacket(uint8_t id, Packet& body) override {
        fail("otherPacket");
        calls.push_back("otherPacket " + std::to_string(id) + " " + std::to_string(body.LenData()));
        return id == 0x70;  // stands for a clan packet
    }
    void fail(const std::string& call) const {
        if (call == failing) throw std::runtime_error(call + " failed");
    }
    std::vector<ChatEvent> events;
    std::vector<std::string> entered;
    std::vector<uint32_t> enteredSessions;
    std::vector<std::string> calls;
    std::string failing;
};

// A BNCS packet: FF id length body.
inline std::string bncs(uint8_t id, std::string_view body) {
    const size_t len = body.size() + 4;
    return std::string{'\xFF', static_cast<char>(id), static_cast<char>(len & 0xFF),
                       static_cast<char>(len >> 8)} +
           std::string(body);
}

inline std::string dword(uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

inline std::string nt(std::string_view s) { return std::string(s) + '\0'; }

// The account the connection tests log on with.
inline void useTestAccount(BotConfig& config, std::string server, bool usebnls) {
    config.username = "QuarvelBot";
    config.password = "secret";
    config.cdkey = "1234567890123";
    config.product = "RATS";
    config.server = std::move(server);
    config.usebnls = usebnls;
}

// Stand-ins for the StarCraft game files, enough for the local version check to find them.
inline void writeStarcraftFiles(const TempFolder& dir) {
    for (const char* file : {"star/starcraft.exe", "star/storm.dll", "star/battle.snp"}) dir.write(file, "x");
}

struct ConnectionHarness : ConsoleHarness {
    FakeTransport bnet;
    FakeTransport bnls;
    BotConfig config;
    ChatState chat;
    keyhash::KeyHashLibrary keys;
    FakeHostLookup lookups;
    RecordedEvents events;
    ConnectionManager connection{{bnet, bnls, clock, clock, console, desktop, settings, config, chat, keys,
                                  folder, lookups, events, events}};

    ConnectionHarness() {
        useTestAccount(config, "10.0.0.1", /*usebnls=*/true);
        settings.BNLSServer = "bnls.test";
        lookups.names["realm.example"] = {192, 0, 2, 7};
    }

    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
    std::vector<std::string> texts() const { return view.texts(); }
    // Whether the console shows these lines in this order, others between them allowed.
    bool showsInOrder(const std::vector<std::string>& lines) const {
        const std::vector<std::string> all = texts();
        auto at = all.begin();
        for (const std::string& line : lines) {
            at = std::find(at, all.end(), line);
            if (at == all.end()) return false;
            ++at;
        }
        return true;
    }
    void clearView() { console.clearView(); }

    // Local hashing with the game files in place, so Connect goes straight to the chat socket.
    void prepareLocalHashing() {
        config.usebnls = false;
        writeStarcraftFiles(dir);
        for (const char* file : {"war3/war3.exe", "war3/Storm.dll", "war3/Game.dll"}) dir.write(file, "x");
    }
    // Connects directly (without BNLS) and takes the chat socket to Connected.
    void connectDirect() {
        prepareLocalHashing();
        connection.Connect();
        bnet.injectConnected();
    }
    // The ids of the BNCS packets sent, in order (the protocol byte shows as 0x01 with no frame).
    std::vector<int> sentIds() const {
        std::vector<int> ids;
        for (const std::string& s : bnet.sent())
            ids.push_back(s.size() >= 2 && static_cast<uint8_t>(s[0]) == 0xFF ? static_cast<uint8_t>(s[1])
                                                                              : -1);
        return ids;
    }
};

}  // namespace quarvel::test
