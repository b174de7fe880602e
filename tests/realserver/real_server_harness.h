// What every real-server scenario shares: the built server (or the one line saying why there is none), a
// started server with an admin and watching users seeded, and bots of each product logged on to it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "../app/live_bot.h"
#include "core/products.h"
#include "realserver/real_server.h"

namespace quarvel::test {

inline constexpr int kLogonMs = 60000;
inline constexpr const char* kHome = "Quarvel Test";
inline constexpr const char* kAdmin = "Warden";
inline constexpr const char* kAdminPassword = "WardenPass";
inline constexpr const char* kWatcherPassword = "watchpass";

struct ProductLogon {
    const char* code;     // the profile's product
    const char* botName;  // the account the bot creates
    const char* keys;     // the profile's key lines
};

inline void PrintTo(const ProductLogon& p, std::ostream* os) { *os << p.code; }

inline constexpr ProductLogon kStarcraft{"RATS", "QvStar", "cdkey=1234567890123\r\n"};
inline constexpr ProductLogon kBotProducts[] = {
    kStarcraft,
    {"VD2D", "QvDiablo", "cdkey=27247J9BFCNDPTDJ\r\n"},
    {"NB2W", "QvWar2", "cdkey=27247J9BFCNDPTDJ\r\n"},
    {"3RAW", "QvWar3", "cdkey=922X947Y4EEHVHJ7DXFPW8X4NF\r\n"},
    {"PX3W", "QvFrozen", "cdkey=922X947Y4EEHVHJ7DXFPW8X4NF\r\nexpkey=G489ZV9YBGXJCJCYMD8E7NXMHV\r\n"},
};

// Built once per test program; a clone without the server's source skips every scenario with one line.
inline const ChatServerBuild& builtServer() {
    static const ChatServerBuild build = chatServerBuild();
    return build;
}

class RealServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ChatServerBuild& build = builtServer();
        if (build.broken) FAIL() << build.why;
        if (!build.prefix) GTEST_SKIP() << build.why;
        server = std::make_unique<RealServer>(*build.prefix);
        server->seedAccount(kAdmin, kAdminPassword, true);
        for (const char* name : {"Watcher", "Victim", "Stray"}) server->seedAccount(name, kWatcherPassword);
    }
    void TearDown() override {
        if (bot && bot->bot) bot->bot->shutdown();
        bot.reset();
        if (server) server->stop();
    }

    void startServer() { ASSERT_TRUE(server->start()) << server->log(); }

    // A user of the line protocol, logged on and in `channel`.
    std::unique_ptr<ChatObserver> observer(const std::string& name, const std::string& channel = kHome) {
        auto o = std::make_unique<ChatObserver>();
        const std::string password = name == kAdmin ? kAdminPassword : kWatcherPassword;
        EXPECT_TRUE(o->logOn(server->port(), name, password)) << name << ":\n" << o->transcript();
        o->say("/join " + channel);
        EXPECT_TRUE(o->waitFor("1007 CHANNEL \"" + channel + "\"")) << o->transcript();
        return o;
    }

    // Starts a bot of `product` with a new account and waits until it is in its home channel.
    void logOnBot(const ProductLogon& product, const std::string& settings = "",
                  const std::string& extra = "") {
        bot = startBot(product, settings, extra);
        ASSERT_TRUE(QTest::qWaitFor([&] { return inHome(*bot); }, kLogonMs))
            << bot->console() << "\n--- server log:\n"
            << server->log();
    }
    std::unique_ptr<LiveBot> startBot(const ProductLogon& product, const std::string& settings = "",
                                      const std::string& extra = "") {
        auto live = std::make_unique<LiveBot>();
        // Game files for the local version check: any bytes do, the server accepts every version.
        const Product& row = productOf(product.code);
        std::string data(5000, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + 3) & 0xFF);
        for (std::string_view file : row.files)
            live->dir.write(std::string(row.folders[0]) + "/" + std::string(file), data);
        live->start(settings,
                    std::string("username=") + product.botName + "\r\npassword=BotPass1\r\nproduct=" +
                        product.code + "\r\nusebnls=False\r\n" + product.keys + extra,
                    BotOptions{{}, server->port(), 0});
        live->bot->mnuConnect();
        return live;
    }
    static bool inHome(const LiveBot& live) {
        return live.bot->chat().ChatReady && live.hasLine(std::string(">>Joined Channel: ") + kHome);
    }
    static bool said(const LiveBot& live, std::string_view fragment) {
        const auto lines = live.view.texts();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
    bool botSaid(std::string_view fragment) const { return said(*bot, fragment); }
    bool waitForBotLine(std::string_view fragment, int ms = 20000) {
        return QTest::qWaitFor([&] { return botSaid(fragment); }, ms);
    }

    std::unique_ptr<RealServer> server;
    std::unique_ptr<LiveBot> bot;
};

}  // namespace quarvel::test
