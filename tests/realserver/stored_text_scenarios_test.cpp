// Users below the owner try to turn the bot against him on the open chat server, which relays CR and LF
// inside a chat line to every member as sent. Each scenario checks what the other users of the channel see:
// the owner is never banned, and the bot's answers and actions still reach the channel.
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "realserver/real_server_harness.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

constexpr const char* kBotName = "QvStar";
constexpr const char* kUsers =
    "\"Owner\",100,\"\",\"\"\r\n\"Twenty\",20,\"\",\"\"\r\n\"Sixty\",60,\"\",\"\"\r\n"
    "\"Seventy\",70,\"\",\"\"\r\n";

class StoredTextOnTheServer : public RealServerTest {
  protected:
    // Accounts for the owner and the users of the bot's users.txt; the server then starts, the admin and
    // the owner wait in the channel, and the bot logs on with those users and is made an operator.
    void SetUp() override {
        RealServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* name : {"Owner", "Twenty", "Roamer"}) server->seedAccount(name, kWatcherPassword);
        ASSERT_NO_FATAL_FAILURE(startServer());
        admin = observer(kAdmin);
        owner = observer("Owner");
    }
    void TearDown() override {
        for (auto& s : speakers)
            if (s->bot) s->bot->shutdown();
        speakers.clear();
        RealServerTest::TearDown();
    }

    void logOnOperatorBot(const std::string& settings = "") {
        ASSERT_NO_FATAL_FAILURE(logOnBot(kStarcraft, settings, "trigger=!\r\n"));
        bot->dir.write("users.txt", kUsers);
        bot->bot->mnuReloadUsers();
        makeOperator();
    }
    void makeOperator() {
        if (QTest::qWaitFor([&] { return bot->bot->chat().HaveOps; }, 1000)) return;  // the server kept it
        admin->mark();
        admin->say(std::string("/op ") + kBotName);
        ASSERT_TRUE(admin->waitFor(std::string("1009 USER ") + kBotName)) << admin->transcript();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bot->bot->chat().HaveOps; }, 10000)) << bot->console();
    }

    // A user on a binary client: its chat lines go out byte for byte, CR and LF included.
    LiveBot& speaker(const char* name) {
        const ProductLogon logon{"RATS", name, kStarcraft.keys};
        speakers.push_back(startBot(logon));
        LiveBot& s = *speakers.back();
        EXPECT_TRUE(QTest::qWaitFor([&] { return inHome(s); }, kLogonMs)) << s.console();
        QTest::qWait(1000);  // talking at once after a join is a bot's flood
        return s;
    }

    // The bot shuts down and a new one starts from the files the old one left in its folder.
    void restartBot() {
        bot->bot->shutdown();
        bot->bot.reset();
        LiveBot& l = *bot;
        l.bot = std::make_unique<Bot>(BotPorts{l.clock, l.timers, l.view, l.desktop, l.http, l.bnet, l.bnls,
                                               l.hostLookup, l.roster, std::cerr, l.scripts},
                                      l.dir.path(), BotOptions{{}, server->port(), 0});
        l.bot->Load();
        admin->mark();
        l.bot->mnuConnect();
        ASSERT_TRUE(admin->waitFor(std::string("1002 JOIN ") + kBotName, kLogonMs))
            << admin->transcript() << l.console();
    }

    // What every member of the channel would have seen of a ban of the owner.
    void expectOwnerNeverBanned() {
        for (const ChatObserver* o : {admin.get(), owner.get()}) {
            const std::string seen = o->transcript();
            const std::string lower = toLower(seen);  // the server repeats the name as the bot wrote it
            EXPECT_EQ(lower.find("owner has been banned"), std::string::npos) << seen;
            EXPECT_EQ(lower.find("owner has been kicked"), std::string::npos) << seen;
        }
        EXPECT_TRUE(owner->connected());
    }

    std::unique_ptr<ChatObserver> admin;
    std::unique_ptr<ChatObserver> owner;
    std::vector<std::unique_ptr<LiveBot>> speakers;
};

// A 60 stores a rank holding CR LF and a ban; a 20's whois of that user then reads it back.
TEST_F(StoredTextOnTheServer, ARankWithALineBreakNeverBansTheOwner) {
    ASSERT_NO_FATAL_FAILURE(logOnOperatorBot());
    LiveBot& sixty = speaker("Sixty");
    sixty.bot->sendLine("!add Victim 10 x\r\n/ban Owner");
    EXPECT_TRUE(admin->waitFor("The rank cannot contain line breaks or control characters."))
        << admin->transcript() << bot->console();

    auto twenty = observer("Twenty");
    QTest::qWait(6500);  // the join's quota units pass
    admin->mark();
    twenty->say("!whois Victim");
    EXPECT_TRUE(admin->waitFor(std::string("1005 TALK ") + kBotName))
        << admin->transcript() << bot->console();
    QTest::qWait(3000);  // a second answer line, if any, would be out by now
    expectOwnerNeverBanned();
    EXPECT_FALSE(admin->saw("Rank: x")) << admin->transcript();
}

// A 70 stores a greet template holding LF and a ban; the bot restarts and greets the owner's join.
TEST_F(StoredTextOnTheServer, AGreetWithALineFeedBansNobodyAfterARestart) {
    owner->say("/join Away");
    ASSERT_TRUE(owner->waitFor("1007 CHANNEL \"Away\"")) << owner->transcript();
    ASSERT_NO_FATAL_FAILURE(logOnOperatorBot("[GreetIdle]\r\nGreetOn=True\r\nGreetMsg=Welcome ^U\r\n"));
    LiveBot& seventy = speaker("Seventy");
    seventy.bot->sendLine("!setgreet \n/ban Owner");
    EXPECT_TRUE(admin->waitFor("cannot contain line breaks or control characters."))
        << admin->transcript() << bot->console();

    ASSERT_NO_FATAL_FAILURE(restartBot());
    ASSERT_NO_FATAL_FAILURE(makeOperator());
    admin->mark();
    owner->mark();
    owner->say(std::string("/join ") + kHome);
    EXPECT_TRUE(admin->waitFor("\"Welcome Owner\"")) << admin->transcript() << bot->console();
    QTest::qWait(3000);
    expectOwnerNeverBanned();
    EXPECT_FALSE(admin->saw("1019 ERROR")) << admin->transcript();
}

// The owner sends four commands within two seconds: each acts, and SpamBan leaves him alone.
TEST_F(StoredTextOnTheServer, QuickCommandsOfTheOwnerAreNoSpam) {
    auto victim = observer("Victim");
    auto stray = observer("Stray");
    auto roamer = observer("Roamer", "Elsewhere");
    ASSERT_NO_FATAL_FAILURE(logOnOperatorBot());
    QTest::qWait(6500);  // the owner's join leaves his quota window
    admin->mark();
    for (const char* command : {"!ver", "!ban Victim", "!kick Stray", "!sweepban Elsewhere"})
        owner->say(command);
    const std::string by = std::string(" by ") + kBotName;
    EXPECT_TRUE(admin->waitFor("Victim has been banned" + by)) << admin->transcript() << bot->console();
    EXPECT_TRUE(admin->waitFor("Stray has been kicked" + by)) << admin->transcript() << bot->console();
    EXPECT_TRUE(admin->waitFor("Roamer has been banned" + by)) << admin->transcript() << bot->console();
    EXPECT_TRUE(admin->waitFor("1005 TALK " + std::string(kBotName))) << admin->transcript();
    QTest::qWait(3000);
    expectOwnerNeverBanned();
}

}  // namespace
