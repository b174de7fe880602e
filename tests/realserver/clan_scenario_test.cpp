// A Warcraft III bot joins a clan on the real server: another account's invitation is answered with the
// server's cookie, a rank change acts on both sides, and the member list arrives.
#include <ctime>
#include <fstream>
#include <regex>

#include "realserver/real_server_harness.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr ProductLogon kChief{"PX3W", "QvChief",
                              "cdkey=922X947Y4EEHVHJ7DXFPW8X4NF\r\nexpkey=G489ZV9YBGXJCJCYMD8E7NXMHV\r\n"};
constexpr ProductLogon kMember{"PX3W", "QvFrozen",
                               "cdkey=922X947Y4EEHVHJ7DXFPW8X4NF\r\nexpkey=G489ZV9YBGXJCJCYMD8E7NXMHV\r\n"};

// New accounts are stored under their name as created.
std::string userIdOf(const std::filesystem::path& accountFile) {
    std::ifstream in(accountFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    std::regex_search(text, m, std::regex(R"re("BNET\\\\acct\\\\userid"="(\d+)")re"));
    return m.size() > 1 ? m[1].str() : "";
}

bool listed(const LiveBot& live, const std::string& name, const std::string& rank = "") {
    for (const ClanListItem& item : live.bot->clanList().items())
        if (item.name == name && (rank.empty() || item.rank == rank)) return true;
    return false;
}

TEST_F(RealServerTest, War3BotAcceptsAClanInvitationAndTakesARank) {
    // Both accounts are made by the bots themselves (a Warcraft III logon needs the verifier they send);
    // then the server restarts with a clan whose chieftain is the first of them.
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto chief = startBot(kChief);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inHome(*chief); }, kLogonMs))
        << chief->console() << server->log();
    ASSERT_NO_FATAL_FAILURE(logOnBot(kMember));
    chief->bot->shutdown();
    bot->bot->shutdown();
    chief.reset();
    bot.reset();
    server->stop();
    const std::string chiefId = userIdOf(server->folder() / "var/users/QvChief");
    ASSERT_FALSE(chiefId.empty()) << server->log();
    const std::string since = std::to_string(std::time(nullptr));
    std::ofstream(server->folder() / "var/clans/QVTC")
        << "\"Quarvel Testers\",\"Welcome\",1," << since << "\n"
        << chiefId << ",4," << since << "\n";
    ASSERT_TRUE(server->start()) << server->log();

    chief = startBot(kChief);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inHome(*chief); }, kLogonMs)) << chief->console();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(*chief, "QvChief"); }, 20000)) << chief->console();
    ASSERT_NO_FATAL_FAILURE(logOnBot(kMember, "", ""));
    bot->bot->sendLine("/acceptinvite");

    chief->bot->sendLine("/invite QvFrozen");
    EXPECT_TRUE(QTest::qWaitFor([&] { return said(*chief, "[Clan] Clan invitation accepted!"); }, 20000))
        << chief->console() << "\n--- member:\n"
        << bot->console();
    EXPECT_TRUE(waitForBotLine("You have been invited to join Clan Quarvel Testers")) << bot->console();
    EXPECT_TRUE(waitForBotLine("[Clan] You are a Peon in Clan QVTC.")) << bot->console();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(*chief, "QvFrozen", "Peon"); }, 20000))
        << chief->console();

    chief->bot->sendLine("/crank QvFrozen shaman");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return said(*chief, ">>[Clan] User successfully demoted/promoted!"); }, 20000))
        << chief->console();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(*chief, "QvFrozen", "Shaman"); }, 20000))
        << chief->console();
    EXPECT_TRUE(waitForBotLine("[Clan] Status update: QvFrozen is now a Shaman")) << bot->console();

    // The member asks for the member list and gets both members with their ranks.
    bot->bot->sendLine("/refreshclanlist");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return listed(*bot, "QvChief", "Chieftan") && listed(*bot, "QvFrozen", "Shaman"); }, 20000))
        << bot->console();
    chief->bot->shutdown();
}

}  // namespace
