// A whole bot on the virtual clock and real loopback sockets, logged on to a fake chat server that enforces
// its own line quota. The fake server reads the virtual clock too, so a minute of pacing takes a moment.
#pragma once

#include <QTest>
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "../channel/roster_harness.h"
#include "app/bot.h"
#include "app/qt_host_lookup.h"
#include "app/qt_transport.h"
#include "fakes/console_recorder.h"
#include "fakes/fake_desktop.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/starcraft_scenario.h"
#include "fakes/no_script_engine.h"
#include "fakes/server_quota.h"
#include "fakes/temp_folder.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {

inline constexpr int kQuotaBotWaitMs = 15000;

// Counts what the bot writes to the chat socket, to know when the server has read all of it.
struct CountingTransport : Transport {
    explicit CountingTransport(Transport& t) : inner(t) {}
    void setEvents(TransportEvents events) override { inner.setEvents(std::move(events)); }
    void connect(const std::string& host, uint16_t port) override { inner.connect(host, port); }
    void send(std::string_view bytes) override {
        written += bytes.size();
        inner.send(bytes);
    }
    void close() override { inner.close(); }
    SocketState state() const override { return inner.state(); }
    Transport& inner;
    size_t written = 0;
};

// A whole bot on the virtual clock and real sockets, logged on to a quota-enforcing server.
struct QuotaBot {
    TempFolder dir;
    VirtualClock clock;
    ConsoleRecorder view;
    FakeDesktop desktop;
    FakeHttp http;
    QtTransport socket;
    CountingTransport bnet{socket};
    QtTransport bnls;
    QtHostLookup hostLookup;
    NoScriptEngine scripts;
    RecordingSink roster;
    std::unique_ptr<FakeBncsServer> server;
    std::unique_ptr<Bot> bot;

    QuotaBot() {
        BncsScenario s = starcraftScenario(dir);
        s.enforceQuota = true;
        // The server's seconds start elsewhere than ours.
        s.quotaClock = [this] { return uint64_t{clock.tickCount()} + 700; };
        server = std::make_unique<FakeBncsServer>(s);
    }
    ~QuotaBot() {
        if (bot) bot->shutdown();
    }

    // Starts the bot with the profile's extra keys and settings.ini's extra sections, and logs on; true once
    // it is in its channel.
    bool logOn(const std::string& profileKeys, const std::string& settings) {
        dir.write("settings.ini",
                  "[Options]\r\nGetNews=False\r\nStartStatus=1\r\nProfile=Test.ini\r\n" + settings);
        dir.write("profiles/Test.ini", std::string("[Config]\r\nserver=127.0.0.1\r\nhome=Quarvel Test\r\n") +
                                           kStarcraftProfile + profileKeys);
        bot = std::make_unique<Bot>(
            BotPorts{clock, clock, view, desktop, http, bnet, bnls, hostLookup, roster, std::cerr, scripts},
            dir.path(), BotOptions{{}, server->port(), 0});
        bot->Load();
        bot->mnuConnect();
        return QTest::qWaitFor([&] { return bot->chat().ChatReady && !roster.rows.empty(); },
                               kQuotaBotWaitMs);
    }

    // The number of the server's quota texts the bot has shown, one for each error event it handled.
    size_t quotaErrorsSeen() const {
        const auto t = view.texts();
        return static_cast<size_t>(std::count_if(t.begin(), t.end(), [](const std::string& line) {
            return line == ServerQuota::kMessageQuota || line == ServerQuota::kLineTooLong ||
                   line == ServerQuota().commandQuotaText();
        }));
    }
    // Lets the sockets carry what was sent: the server has read every byte and the bot every error event.
    bool settle() const {
        return QTest::qWaitFor(
            [&] {
                if (server->quotaDisconnects() > 0) return true;
                size_t read = 1;  // the protocol byte
                for (const ReceivedPacket& p : server->received())
                    read += 4 + static_cast<size_t>(p.body.size());
                return read == bnet.written && quotaErrorsSeen() == server->quotaErrors().size();
            },
            kQuotaBotWaitMs);
    }
    // Runs virtual time in steps of 100 ms until the server has let `lines` through.
    bool runUntilAccepted(size_t lines) {
        for (int step = 0; step < 3000; ++step) {
            if (!settle()) return false;
            if (server->acceptedLines().size() >= lines || server->quotaDisconnects() > 0) return true;
            clock.advance(100);
        }
        return false;
    }
    std::string console() const {
        std::string all;
        for (const auto& t : view.texts()) all += t + "\n";
        return all;
    }
};

}  // namespace quarvel::test
