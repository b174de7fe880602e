// The game on its own: two games wired to each other through recorded queues, on the virtual clock.
#include "extras/rps/rps_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/recording_queue.h"
#include "fakes/virtual_clock.h"

namespace quarvel::test {

// Gives failure messages a readable {"text", color} form for log pieces.
inline void PrintTo(const RpsLogPiece& p, std::ostream* os) {
    *os << "{\"" << p.text << "\", " << p.color << "}";
}

namespace {

// The colours are written blue, green, red from the high byte down, so Red is 0x0000FF and Cyan is
// 0xFFFF00.
constexpr Color White = 0xFFFFFF, Cyan = 0xFFFF00, Yellow = 0x00FFFF, Green = 0x00FF00, Red = 0x0000FF,
                Black = 0x000000;

// One player. Its game sends through its own recording queue and uses the shared virtual clock for
// both clock roles the game takes.
struct Side {
    Side(VirtualClock& clock, std::string name) : name(std::move(name)), game({queue, clock, clock}) {}
    std::string name;
    RecordingQueue queue;
    RpsGame game;
    size_t sent = 0;  // queued lines already handed to the other side
    // The log from piece `from` on, time stamps left out (every stamp is checked once, below).
    std::vector<RpsLogPiece> logFrom(size_t from) const {
        // The log alternates a stamp and its text, so from an even `from` the odd indexes pick out
        // the texts.
        std::vector<RpsLogPiece> out;
        for (size_t i = from; i < game.log().size(); ++i)
            if (i % 2 == 1) out.push_back(game.log()[i]);
        return out;
    }
};

// Counts window shows and changes, and keeps every logged piece, stamps included, so logged[1] is
// the text after the first stamp.
struct Recorder : RpsListener {
    void rpsShow() override { ++shown; }
    void rpsLogged(const RpsLogPiece& p) override { logged.push_back(p); }
    void rpsChanged() override { ++changes; }
    int shown = 0, changes = 0;
    std::vector<RpsLogPiece> logged;
};

// Two players; whatever one queues for the other arrives as a whisper from it.
struct Table {
    VirtualClock clock;
    Side a{clock, "Alpha"}, b{clock, "Beta"};

    // Every table starts with Alpha inviting Beta and that whisper delivered, so both games begin
    // with a game under way.
    Table() {
        a.game.setOpponent("Beta");
        a.game.invite();
        deliver();
    }
    void deliver() {
        // Alpha's lines are delivered first, then Beta's. Lines Beta queues while handling Alpha's
        // arrive in the same pass, but Alpha's answers to them wait for the next deliver.
        for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            for (; from->sent < from->queue.lines.size(); ++from->sent) {
                const std::string& line = from->queue.lines[from->sent].text;
                const std::string prefix = "/m " + to->name + " ";
                // Each queued line must be a whisper "/m <name> " to the other player. The rest
                // goes to handleWhisper as if sent by this player, and it must be accepted; ASSERT
                // ends deliver at the first line that is not such a whisper.
                ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
                EXPECT_TRUE(to->game.handleWhisper(from->name, line.substr(prefix.size())));
            }
        }
    }
};

// One expected result: the opponent's move, the own move, the line the own log shows and its
// colour. Capitals and punctuation differ from row to row and must match exactly.
struct Row {
    RpsMove theirs, own;
    const char* line;
    Color color;
};
const Row kResults[] = {
    {RpsMove::Rock, RpsMove::Rock, "Your opponent played rock. You tie.", Yellow},
    {RpsMove::Rock, RpsMove::Paper, "Your opponent played rock. Paper beats Rock. You Win!", Green},
    {RpsMove::Rock, RpsMove::Scissors, "Your opponent played rock. Rock beats Scissors. You Lose.", Red},
    {RpsMove::Paper, RpsMove::Paper, "Your opponent played Paper. You tie.", Yellow},
    {RpsMove::Paper, RpsMove::Rock, "Your opponent played Paper. Paper beats Rock. You Lose.", Red},
    {RpsMove::Paper, RpsMove::Scissors, "Your opponent played Paper. Scissors beats Paper. You Win!", Green},
    {RpsMove::Scissors, RpsMove::Scissors, "Your opponent played Scissors. You tie.", Yellow},
    {RpsMove::Scissors, RpsMove::Rock, "Your opponent played Scissors. Rock beats Scissors. You Win.", Green},
    {RpsMove::Scissors, RpsMove::Paper, "Your opponent played Scissors. Scissors beats Paper. You Lose!",
     Red},
};
// All nine pairs are listed, so the throw is reached only for a move outside the three.
const Row& resultFor(RpsMove theirs, RpsMove own) {
    for (const Row& r : kResults)
        if (r.theirs == theirs && r.own == own) return r;
    throw std::logic_error("no row");
}
std::string played(RpsMove m) { return "\r\nYou played " + std::string(moveName(m)); }

TEST(RpsGame, InvitingStartsAGameOnBothSides) {
    Table t;
    // Inviting queues exactly one line, a whisper to Beta.
    EXPECT_EQ(t.a.queue.lines, (std::vector<QueuedLine>{{"/m Beta \xA5~\xA5"
                                                         "0011H",
                                                         1}}));
    EXPECT_EQ(t.a.logFrom(0),
              (std::vector<RpsLogPiece>{{"Inviting Beta", Black}, {"\r\nStarting new game...", White}}));
    // The first piece is a white time stamp read from the virtual clock.
    EXPECT_EQ(t.a.game.log()[0], (RpsLogPiece{"[14:03:22] ", White}));
    EXPECT_EQ(t.b.game.opponent(), "Alpha");
    EXPECT_EQ(t.b.logFrom(0),
              (std::vector<RpsLogPiece>{
                  {"\r\nYou have been invited to play Rock, Paper, Scissors by[Alpha]", White},
                  {"\r\nStarting new game...", White}}));
    for (const RpsGame* g : {&t.a.game, &t.b.game}) {
        EXPECT_TRUE(g->movesEnabled());
        EXPECT_FALSE(g->YouPlayed());
        EXPECT_FALSE(g->TheyPlayed());
    }
}

// All nine pairs of moves, each on a fresh table. Both players move before delivery, and a result
// shows only after kResultsInterval. Then a new game starts with moves enabled and both moves
// cleared.
TEST(RpsGame, EveryResultFromBothSides) {
    for (RpsMove ma : {RpsMove::Rock, RpsMove::Paper, RpsMove::Scissors}) {
        for (RpsMove mb : {RpsMove::Rock, RpsMove::Paper, RpsMove::Scissors}) {
            SCOPED_TRACE(std::string(moveName(ma)) + " against " + std::string(moveName(mb)));
            Table t;
            const size_t fromA = t.a.game.log().size(), fromB = t.b.game.log().size();
            t.a.game.play(ma);
            EXPECT_FALSE(t.a.game.movesEnabled());
            t.b.game.play(mb);
            t.deliver();
            t.clock.advance(RpsGame::kResultsInterval);
            // ra is Alpha's view, with Beta's move as the opponent's; rb is the same round from
            // Beta's side.
            const Row& ra = resultFor(mb, ma);
            const Row& rb = resultFor(ma, mb);
            EXPECT_EQ(t.a.logFrom(fromA), (std::vector<RpsLogPiece>{{played(ma), Cyan},
                                                                    {std::string("\r\n") + ra.line, ra.color},
                                                                    {"\r\nStarting new game...", White}}));
            EXPECT_EQ(t.b.logFrom(fromB), (std::vector<RpsLogPiece>{{played(mb), Cyan},
                                                                    {std::string("\r\n") + rb.line, rb.color},
                                                                    {"\r\nStarting new game...", White}}));
            for (const RpsGame* g : {&t.a.game, &t.b.game}) {
                EXPECT_TRUE(g->movesEnabled());
                EXPECT_FALSE(g->Object().has_value());
                EXPECT_FALSE(g->Object2().has_value());
            }
        }
    }
}

// A move that arrives first is stored but shows no result, even after 5000 ms. The result waits
// for the own move and then kResultsInterval.
TEST(RpsGame, TheOpponentsMoveFirstWaitsForTheOwnMove) {
    Table t;
    t.b.game.play(RpsMove::Paper);
    t.deliver();
    const size_t from = t.a.game.log().size();
    t.clock.advance(5000);
    EXPECT_EQ(t.a.game.log().size(), from);
    EXPECT_TRUE(t.a.game.TheyPlayed());
    EXPECT_EQ(t.a.game.Object2(), RpsMove::Paper);

    t.a.game.play(RpsMove::Scissors);
    EXPECT_EQ(t.a.logFrom(from), (std::vector<RpsLogPiece>{{played(RpsMove::Scissors), Cyan}}));
    t.clock.advance(RpsGame::kResultsInterval);
    // at(1) skips the own-move text, which is logged at once.
    EXPECT_EQ(t.a.logFrom(from).at(1),
              (RpsLogPiece{"\r\nYour opponent played Paper. Scissors beats Paper. You Win!", Green}));
}

// After one move, further moves are refused until the next game, so only the invitation and the
// first move are queued.
TEST(RpsGame, TheLockedButtonsRefuseASecondMove) {
    Table t;
    t.a.game.play(RpsMove::Rock);
    t.a.game.play(RpsMove::Paper);
    EXPECT_EQ(t.a.queue.lines.size(), 2u);  // the invitation and one move
    EXPECT_EQ(t.a.game.Object(), RpsMove::Rock);
}

// Moves and quits from anyone but the opponent are still taken as game whispers, but they change
// nothing.
TEST(RpsGame, OnlyTheOpponentPlaysOrQuits) {
    Table t;
    EXPECT_TRUE(t.a.game.handleWhisper("Mallory", std::string(rps_markers::Rock)));
    EXPECT_TRUE(t.a.game.handleWhisper("Mallory", std::string(rps_markers::Quit)));
    EXPECT_FALSE(t.a.game.TheyPlayed());
    EXPECT_EQ(t.a.game.opponent(), "Beta");
    // Names are compared as the server compares them.
    EXPECT_TRUE(t.a.game.handleWhisper("BETA", std::string(rps_markers::Rock)));
    EXPECT_EQ(t.a.game.Object2(), RpsMove::Rock);
}

// Alpha plays Rock, then gets Beta's quit and Gamma's invitation. The invitation drops Rock, so
// Gamma's Scissors alone produce no result.
TEST(RpsGame, AnInvitationDropsTheMovesOfTheGameBefore) {
    Table t;
    t.a.game.play(RpsMove::Rock);
    t.b.game.play(RpsMove::Paper);
    EXPECT_TRUE(t.a.game.handleWhisper("Beta", std::string(rps_markers::Quit)));
    EXPECT_TRUE(t.b.game.handleWhisper("Alpha", std::string(rps_markers::Paper)));
    EXPECT_TRUE(t.a.game.handleWhisper("Gamma", std::string(rps_markers::Invite)));
    EXPECT_EQ(t.a.game.opponent(), "Gamma");
    EXPECT_TRUE(t.a.game.movesEnabled());
    EXPECT_FALSE(t.a.game.YouPlayed());
    EXPECT_TRUE(t.a.game.handleWhisper("Gamma", std::string(rps_markers::Scissors)));
    const size_t from = t.a.game.log().size();
    t.clock.advance(1000);
    EXPECT_EQ(t.a.game.log().size(), from);
}

// Closing the window whispers Quit to the opponent. On the other side the quit is logged, the
// opponent is cleared and the listener is told of the change.
TEST(RpsGame, QuitAndClosing) {
    Table t;
    Recorder window;
    t.b.game.setListener(&window);
    t.a.game.windowClosed();
    EXPECT_EQ(t.a.queue.lines.back(), (QueuedLine{"/m Beta \xA5~\xA5"
                                                  "0011Q",
                                                  1}));
    const size_t from = t.b.game.log().size();
    t.deliver();
    EXPECT_EQ(t.b.logFrom(from), (std::vector<RpsLogPiece>{{"\r\nOpponent Quit.", White}}));
    // The listener sees the stamp first, so the quit text is its second piece.
    EXPECT_EQ(window.logged.size(), 2u);
    EXPECT_EQ(window.logged[1], (RpsLogPiece{"\r\nOpponent Quit.", White}));
    EXPECT_EQ(t.b.game.opponent(), "");
    EXPECT_GE(window.changes, 1);
    // With the opponent box empty, closing and playing whisper nobody.
    const size_t queued = t.b.queue.lines.size();
    t.b.game.windowClosed();
    t.b.game.play(RpsMove::Rock);
    t.b.game.invite();
    EXPECT_EQ(t.b.queue.lines.size(), queued);
}

// An invitation to a game with no opponent sets the opponent and asks the listener to show the
// window once.
TEST(RpsGame, AnInvitationShowsTheWindow) {
    VirtualClock clock;
    RecordingQueue queue;
    RpsGame game({queue, clock, clock});
    Recorder window;
    game.setListener(&window);
    EXPECT_TRUE(game.handleWhisper("Delta", std::string(rps_markers::Invite)));
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(game.opponent(), "Delta");
    // Moves from the opponent while the window is closed are kept, and show nothing.
    EXPECT_TRUE(game.handleWhisper("Delta", std::string(rps_markers::Scissors)));
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(game.Object2(), RpsMove::Scissors);
}

// Only the exact marker counts. Extra characters before or after it, a marker without its last
// letter, a changed prefix and the empty string are all refused and leave the game and its log
// untouched.
TEST(RpsGame, OnlyWholeMarkersAreGameWhispers) {
    VirtualClock clock;
    RecordingQueue queue;
    RpsGame game({queue, clock, clock});
    game.setOpponent("Delta");
    for (const std::string& text :
         {std::string(rps_markers::Rock) + " ", std::string(rps_markers::Invite) + "x",
          " " + std::string(rps_markers::Quit),
          std::string("\xA5~\xA5"
                      "0011"),
          std::string("?~?0011T"), std::string()}) {
        EXPECT_FALSE(game.handleWhisper("Delta", text)) << text;
    }
    EXPECT_FALSE(game.TheyPlayed());
    EXPECT_EQ(game.opponent(), "Delta");
    EXPECT_TRUE(game.log().empty());
}

// 1500 invitations add far more than kLogLimit pieces. The log is trimmed to exactly the limit and
// keeps the newest piece last.
TEST(RpsGame, TheLogKeepsItsNewestPart) {
    VirtualClock clock;
    RecordingQueue queue;
    RpsGame game({queue, clock, clock});
    for (int i = 0; i < 1500; ++i) (void)game.handleWhisper("Spammer", std::string(rps_markers::Invite));
    EXPECT_EQ(game.log().size(), RpsGame::kLogLimit);
    EXPECT_EQ(game.log().back(), (RpsLogPiece{"\r\nStarting new game...", White}));
}

}  // namespace
}  // namespace quarvel::test
