// The game behind the chat event handlers: which whispers it takes and which stay ordinary whispers.
#include <gtest/gtest.h>

#include "channel/channel_harness.h"
#include "extras/rps/rps_game.h"

namespace quarvel::test {
namespace {

// The stock channel harness plus a real RpsGame on the harness's queue and clock, plugged into a
// second dispatcher whose game slot is filled, so whispers can be diverted to it.
struct GameHarness : ChannelHarness {
    RpsGame game{{queue, clock, clock}};
    ChatDispatcher withGame{{console,  clock,      desktop, settings, chat,  state,      connection,
                             roster,   rosterView, queue,   greeter,  users, moderation, password,
                             commands, lastSeen,   mail,    scripts,  game,  clan,       "v1.9.0"}};

    // Builds an incoming whisper (event id 4) on the connection's current session and feeds it to
    // the game-aware dispatcher.
    void whisper(const std::string& from, const std::string& text) {
        ChatEvent e;
        e.session = connection.session();
        e.id = 4;
        e.name = e.fullName = from;
        e.text = text;
        withGame.onChatEvent(e);
    }
};

// Only the bare marker in command mode 2 reaches the game; trailing text, even one blank, or
// command mode 1 or 0 leaves it an ordinary whisper.
TEST(GameWhispers, OnlyWholeMarkersInCommandModeTwoGoToTheGame) {
    const std::string rock(rps_markers::Rock);
    struct Case {
        const char* situation;
        int commandMode;
        std::string text;
        bool toGame;
    };
    const Case cases[] = {
        {"a move in command mode 2", 2, rock, true},
        {"a move with more text after it", 2, rock + " and more", false},
        {"a move with a blank after it", 2, rock + " ", false},
        {"a move in command mode 1", 1, rock, false},
        {"a move in command mode 0", 0, rock, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // A fresh harness per case keeps parsed commands, the last whisperer and script events
        // from one case out of the next.
        GameHarness h;
        h.game.setOpponent("Bob");
        h.settings.CommandMode = c.commandMode;
        h.console.clearView();
        h.whisper("Bob", c.text);
        EXPECT_EQ(h.game.TheyPlayed(), c.toGame);
        // A whisper the game takes leaves no other trace: nothing shown, no command parsed,
        // LastWhisperer left empty, no script event.
        if (c.toGame) {
            EXPECT_TRUE(h.shown().empty());
            EXPECT_TRUE(h.commands.parsed.empty());
            EXPECT_EQ(h.state.LastWhisperer, "");
            EXPECT_TRUE(h.scripts.events.empty());
        } else {
            // Otherwise the normal whisper path runs: the text is parsed as "Bob: text", Bob
            // becomes the last whisperer and the whisper script event fires.
            EXPECT_EQ(h.commands.parsed, (std::vector<std::string>{"Bob: " + c.text}));
            EXPECT_EQ(h.state.LastWhisperer, "Bob");
            EXPECT_EQ(h.scripts.events, (std::vector<std::string>{"Event_WhisperFromUser"}));
        }
    }
}

// With no opponent set, a stranger's whole marker is still kept from the console and the command
// parser, yet it does not count as a move.
TEST(GameWhispers, AStrangersMoveIsSwallowedAsAGameWhisper) {
    GameHarness h;
    h.settings.CommandMode = 2;
    h.console.clearView();
    h.whisper("Mallory", std::string(rps_markers::Paper));
    EXPECT_TRUE(h.shown().empty());
    EXPECT_TRUE(h.commands.parsed.empty());
    EXPECT_FALSE(h.game.TheyPlayed());
}

}  // namespace
}  // namespace quarvel::test
