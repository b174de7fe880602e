// The connection manager and the logon on fakes: sockets in memory, time on the virtual clock.
#pragma once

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
#include "fakes/fake_transport.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {

struct RecordedEvents : ChatEventHandler {
    void onChatEvent(const ChatEvent& e) override { events.push_back(e); }
    void OnEnterChat(const std::string& unique, const std::string&, const std::string&) override {
        entered.push_back(unique);
    }
    std::vector<ChatEvent> events;
    std::vector<std::string> entered;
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

struct ConnectionHarness : ConsoleHarness {
    FakeTransport bnet;
    FakeTransport bnls;
    BotConfig config;
    ChatState chat;
    PacketBuffer packets{bnet, bnls};
    keyhash::KeyHashLibrary keys;
    ConnectionManager connection{
        {bnet, bnls, clock, clock, console, desktop, settings, config, chat, packets, keys, folder}};
    RecordedEvents events;
    // With deferLookups set, name lookups wait here until the test answers them, as a name service would.
    bool deferLookups = false;
    std::vector<std::pair<std::string, std::function<void(Ipv4Address)>>> pendingLookups;

    ConnectionHarness() {
        config.username = "QuarvelBot";
        config.password = "secret";
        config.cdkey = "1234567890123";
        config.product = "RATS";
        config.server = "10.0.0.1";
        config.usebnls = true;
        settings.BNLSServer = "bnls.test";
        connection.tcp().setChatEventHandler(&events);
        connection.setResolver([this](const std::string& host, std::function<void(Ipv4Address)> done) {
            if (deferLookups) {
                pendingLookups.emplace_back(host, std::move(done));
                return;
            }
            if (host == "realm.example") return done(std::array<uint8_t, 4>{192, 0, 2, 7});
            numericIpv4(host, std::move(done));
        });
    }

    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
    std::vector<std::string> texts() const { return view.texts(); }
    void clearView() { console.clearView(); }

    // Local hashing with the game files in place, so Connect goes straight to the chat socket.
    void prepareLocalHashing() {
        config.usebnls = false;
        for (const char* file : {"star/starcraft.exe", "star/storm.dll", "star/battle.snp", "war3/war3.exe",
                                 "war3/Storm.dll", "war3/Game.dll"})
            dir.write(file, "x");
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
