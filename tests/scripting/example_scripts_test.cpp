/*
 * Each shipped example script is read from the QUARVEL_EXAMPLE_SCRIPTS folder and run in a bot on
 * fakes, driven by chat events and the virtual clock. ExampleBot loads the file alone, checks that
 * it loaded with no error line, enters the channel and clears the sent packets, so said() then
 * holds only what the script queued. Each test checks those chat lines and that no script error
 * appeared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "script_harness.h"

namespace quarvel::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

std::string example(const std::string& name) {
    // The file is read whole in binary; a file that cannot be opened gives an empty string, which
    // loaded() reports as a failure.
    std::ifstream in(std::string(QUARVEL_EXAMPLE_SCRIPTS) + "/" + name, std::ios::binary);
    std::ostringstream code;
    code << in.rdbuf();
    return code.str();
}

// The shipped example alone in the bot's scripts folder, loaded without an error line, in the channel.
struct ExampleBot : ScriptBot {
    explicit ExampleBot(const std::string& name)
        : ScriptBot(std::map<std::string, std::string>{{name, loaded(name)}}) {
        // These checks run after ScriptBot's constructor has written and loaded the script.
        const std::vector<std::string> texts = h.view.texts();
        EXPECT_THAT(texts, Contains("Script files loaded: " + name + " (1 scripts)"));
        EXPECT_THAT(texts, Not(Contains(HasSubstr("VBScript File("))));
        enterChat();
        h.bnet.clearSent();
    }
    static std::string loaded(const std::string& name) {
        std::string code = example(name);
        EXPECT_FALSE(code.empty()) << name;
        return code;
    }
    void expectNoScriptErrors() const {
        EXPECT_THAT(h.view.texts(), Not(Contains(HasSubstr("VBScript File("))));
    }
};

TEST(ExampleScripts, WelcomeGreetsJoinersButNotTheBot) {
    ExampleBot b("welcome.txt");
    b.event(2, 0, 47, "Bob", "RATS 0 0 0 0 0 0 0 0 RATS");
    b.h.clock.advance(5000);
    // The second join carries the bot's own name, so only Bob's join is greeted.
    b.event(2, 0, 47, "QuarvelBot", "RATS 0 0 0 0 0 0 0 0 RATS");
    b.h.clock.advance(5000);
    EXPECT_EQ(b.said(), std::vector<std::string>{"Welcome to Op QuarvelBot, Bob!"});
    b.expectNoScriptErrors();
}

TEST(ExampleScripts, CommandAnswersFromChatAndConsoleAndLeavesOtherWordsAlone) {
    ExampleBot b("command.txt");
    b.h.dir.write("users.txt", "\"bob\",20,\"\",\"\"\r\n");
    b.h.bot.mnuReloadAll();
    // Bob and Guest join with pings 47 and 120, the numbers the answers quote.
    b.event(1, 0, 47, "Bob", "RATS 0 0 0 0 0 0 0 0 RATS");
    b.event(1, 0, 120, "Guest", "RATS 0 0 0 0 0 0 0 0 RATS");
    b.h.bnet.clearSent();
    b.mark();
    b.event(5, 0, 47, "Bob", "!lag");
    b.h.clock.advance(5000);
    b.event(5, 0, 47, "Bob", "!LAG Guest");
    b.h.clock.advance(5000);
    b.event(5, 0, 120, "Guest", "!lag");  // no access: taken, unanswered
    b.h.clock.advance(5000);
    // A console command is answered on the console, not in chat, so said() keeps its two lines.
    b.h.bot.inputLine("/lag Nobody");
    b.h.clock.advance(5000);
    const std::vector<std::string> said = b.said();
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_THAT(said[0], HasSubstr("Bob's ping is 47 ms."));
    EXPECT_THAT(said[1], HasSubstr("Guest's ping is 120 ms."));
    EXPECT_THAT(b.lines(), Contains("No ping known for Nobody."));
    b.expectNoScriptErrors();
}

TEST(ExampleScripts, AnnounceQueuesItsLineEachTimeTheTimerTicks) {
    ExampleBot b("announce.txt");
    b.h.clock.advance(10 * 60 * 1000 - 1000);
    EXPECT_TRUE(b.said().empty());
    // 9:59 plus 20:00 ends at 29:59, past the ticks at 10 and 20 minutes but not the one at 30, so
    // exactly two lines are queued.
    b.h.clock.advance(2 * 10 * 60 * 1000);
    EXPECT_EQ(b.said(), (std::vector<std::string>{"Channel rules: be kind, no spam, no advertising.",
                                                  "Channel rules: be kind, no spam, no advertising."}));
    b.expectNoScriptErrors();
}

}  // namespace
}  // namespace quarvel::test
