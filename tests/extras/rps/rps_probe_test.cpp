// The game against hostile whispers: markers dressed up with line breaks, strangers, floods, and a game
// that goes before its timer would tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel/recording_queue.h"
#include "extras/rps/rps_game.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {
namespace {

TEST(RpsProbes, MarkersWithLineBreaksAreOrdinaryWhispers) {
    VirtualClock clock;
    RecordingQueue queue;
    RpsGame game({queue, clock, clock});
    game.setOpponent("Delta");
    const std::string rock(rps_markers::Rock);
    const std::string invite(rps_markers::Invite);
    for (const std::string& text :
         {rock + "\r\n", "\r\n" + rock, rock + "\r", rock + "\n", rock + "\r\n/ban Boss",
          invite + "\r\n" + rock, std::string(rock + '\0')}) {
        EXPECT_FALSE(game.handleWhisper("Delta", text)) << text;
        EXPECT_FALSE(game.handleWhisper("Mallory", text)) << text;
    }
    EXPECT_FALSE(game.TheyPlayed());
    EXPECT_EQ(game.opponent(), "Delta");
    EXPECT_TRUE(queue.lines.empty());
}

// Whatever arrives, the bot only ever whispers the opponent one of its markers.
TEST(RpsProbes, NoWhisperMakesTheGameSendAnythingButItsOwnMarkers) {
    VirtualClock clock;
    RecordingQueue queue;
    RpsGame game({queue, clock, clock});
    for (const char* from : {"Mallory", "Char*Eve", "Delta"}) {
        (void)game.handleWhisper(from, std::string(rps_markers::Invite));
        (void)game.handleWhisper(from, std::string(rps_markers::Paper));
        (void)game.handleWhisper(from, std::string(rps_markers::Quit));
    }
    EXPECT_TRUE(queue.lines.empty());  // receiving never answers
    (void)game.handleWhisper("Delta", std::string(rps_markers::Invite));
    game.play(RpsMove::Rock);
    game.windowClosed();
    ASSERT_EQ(queue.lines.size(), 2u);
    EXPECT_EQ(queue.lines[0].text, "/m Delta " + std::string(rps_markers::Rock));
    EXPECT_EQ(queue.lines[1].text, "/m Delta " + std::string(rps_markers::Quit));
}

// A stranger's move sent before his own invitation does not decide the game he then starts.
TEST(RpsProbes, AMoveSentBeforeTheInvitationDoesNotCount) {
    VirtualClock clock;
    RecordingQueue queue;
    RpsGame game({queue, clock, clock});
    game.setOpponent("Delta");
    (void)game.handleWhisper("Delta", std::string(rps_markers::Scissors));
    (void)game.handleWhisper("Delta", std::string(rps_markers::Invite));
    game.play(RpsMove::Paper);
    const size_t logged = game.log().size();
    clock.advance(1000);
    EXPECT_EQ(game.log().size(), logged);
    EXPECT_TRUE(game.YouPlayed());
    EXPECT_FALSE(game.movesEnabled());
}

TEST(RpsProbes, TheResultsTimerGoesWithTheGame) {
    VirtualClock clock;
    RecordingQueue queue;
    auto game = std::make_unique<RpsGame>(RpsGame::Deps{queue, clock, clock});
    game->setOpponent("Delta");
    game->play(RpsMove::Rock);
    (void)game->handleWhisper("Delta", std::string(rps_markers::Rock));
    game.reset();  // before the tick that would decide
    clock.advance(1000);
    EXPECT_EQ(queue.lines.size(), 1u);
}

}  // namespace
}  // namespace quarvel::test
