/*
 * Plays one rock-paper-scissors game against a single opponent over whispers. Marker texts carry
 * invites, moves and quits between the players: handleWhisper reads them, and send queues them as
 * /m lines. Each side's move waits in own_ and theirs_. The ResultsTimer checks on every tick;
 * once both are set, decide prints the outcome and newGame clears the moves and enables play
 * again. Every line goes through AddRPS into a log capped at kLogLimit pieces. The listener, when
 * set, hears of each piece, each change and each invite to show.
 */
#include "extras/rps/rps_game.h"

#include <array>

#include "core/colors.h"
#include "core/text.h"
#include "core/time_format.h"

namespace quarvel {
namespace {

constexpr Color Black = 0;

// One row of the result table: the opponent's move, this side's move, and the line and color shown
// for that pair.
struct Outcome {
    RpsMove theirs;
    RpsMove own;
    std::string_view line;
    Color color;
};

// The lines are the game's own, odd capitals and stops included.
constexpr std::array<Outcome, 9> kOutcomes{{
    {RpsMove::Rock, RpsMove::Rock, "Your opponent played rock. You tie.", colors::Yellow},
    {RpsMove::Rock, RpsMove::Paper, "Your opponent played rock. Paper beats Rock. You Win!", colors::Green},
    {RpsMove::Rock, RpsMove::Scissors, "Your opponent played rock. Rock beats Scissors. You Lose.",
     colors::Red},
    {RpsMove::Paper, RpsMove::Paper, "Your opponent played Paper. You tie.", colors::Yellow},
    {RpsMove::Paper, RpsMove::Rock, "Your opponent played Paper. Paper beats Rock. You Lose.", colors::Red},
    {RpsMove::Paper, RpsMove::Scissors, "Your opponent played Paper. Scissors beats Paper. You Win!",
     colors::Green},
    {RpsMove::Scissors, RpsMove::Scissors, "Your opponent played Scissors. You tie.", colors::Yellow},
    {RpsMove::Scissors, RpsMove::Rock, "Your opponent played Scissors. Rock beats Scissors. You Win.",
     colors::Green},
    {RpsMove::Scissors, RpsMove::Paper, "Your opponent played Scissors. Scissors beats Paper. You Lose!",
     colors::Red},
}};

std::string_view markerOf(RpsMove move) {
    switch (move) {
        case RpsMove::Rock:
            return rps_markers::Rock;
        case RpsMove::Paper:
            return rps_markers::Paper;
        case RpsMove::Scissors:
            return rps_markers::Scissors;
    }
    // A value outside the three named moves gives an empty marker.
    return {};
}

std::optional<RpsMove> moveOfMarker(std::string_view text) {
    for (RpsMove m : {RpsMove::Rock, RpsMove::Paper, RpsMove::Scissors})
        if (text == markerOf(m)) return m;
    return std::nullopt;
}

}  // namespace

std::string_view moveName(RpsMove move) {
    switch (move) {
        case RpsMove::Rock:
            return "Rock";
        case RpsMove::Paper:
            return "Paper";
        case RpsMove::Scissors:
            return "Scissors";
    }
    return {};
}

RpsGame::RpsGame(Deps deps) : d_(deps) {
    // The timer runs for the life of the game and acts only when both moves are in. A result
    // therefore shows within one interval of the later move.
    ResultsTimer_ = d_.timers.createTimer("ResultsTimer", [this] {
        if (own_ && theirs_) decide();
    });
    ResultsTimer_->setInterval(kResultsInterval);
    ResultsTimer_->setEnabled(true);
}

bool RpsGame::handleWhisper(const std::string& name, const std::string& text) {
    if (const std::optional<RpsMove> move = moveOfMarker(text)) {
        // Only the current opponent plays in this game; a stranger's move is swallowed all the same.
        if (fromOpponent(name)) {
            theirs_ = move;
            changed();
        }
        // True marks the whisper as a game marker, even when it was ignored.
        return true;
    }
    if (text == rps_markers::Invite) {
        // An invite from anyone makes that sender the opponent, replacing any earlier one.
        opponent_ = name;
        if (listener_) listener_->rpsShow();
        AddRPS("\r\nYou have been invited to play Rock, Paper, Scissors by[" + name + "]", colors::White);
        // A move left over from an earlier game must not decide this one.
        newGame();
        return true;
    }
    if (text == rps_markers::Quit) {
        if (fromOpponent(name)) {
            AddRPS("\r\nOpponent Quit.", colors::White);
            // With no opponent left, send and windowClosed whisper nothing more.
            opponent_.clear();
            changed();
        }
        return true;
    }
    return false;
}

bool RpsGame::fromOpponent(const std::string& name) const {
    // A name that differs only in case still counts as the opponent.
    return !opponent_.empty() && equalsNoCase(name, opponent_);
}

void RpsGame::setOpponent(std::string name) { opponent_ = std::string(trim(name)); }

void RpsGame::invite() {
    if (opponent_.empty()) return;  // nobody to invite
    send(rps_markers::Invite);
    AddRPS("Inviting " + opponent_, Black);
    newGame();
}

void RpsGame::play(RpsMove move) {
    // One move per game: moves stay disabled until newGame, so a second click sends nothing.
    if (!movesEnabled_) return;
    send(markerOf(move));
    own_ = move;
    movesEnabled_ = false;
    AddRPS("\r\nYou played " + std::string(moveName(move)), colors::Cyan);
    changed();
}

void RpsGame::windowClosed() {
    if (!opponent_.empty()) send(rps_markers::Quit);
}

void RpsGame::newGame() {
    movesEnabled_ = true;
    own_.reset();
    theirs_.reset();
    AddRPS("\r\nStarting new game...", colors::White);
    changed();
}

void RpsGame::decide() {
    // decide is reached only from the timer once both moves are set. The nine rows cover every
    // pair, so exactly one line is shown.
    for (const Outcome& o : kOutcomes) {
        if (o.theirs == *theirs_ && o.own == *own_) {
            AddRPS("\r\n" + std::string(o.line), o.color);
            break;
        }
    }
    newGame();
}

void RpsGame::send(std::string_view marker) {
    // An empty box has nobody to whisper to.
    if (opponent_.empty()) return;
    // The marker goes out as a private message, "/m <opponent> <marker>".
    d_.queue.QueueLine("/m " + opponent_ + " " + std::string(marker), 1);
}

void RpsGame::AddRPS(std::string_view text, Color color) {
    // Each entry is two pieces, a white time stamp and the text, so the log cap counts pieces
    // rather than entries.
    append({"[" + formatTime(d_.clock.localTime()) + "] ", colors::White});
    append({std::string(text), color});
}

void RpsGame::append(RpsLogPiece piece) {
    log_.push_back(piece);
    // Once the log passes kLogLimit, the oldest piece is dropped; the listener still receives the
    // new one.
    if (log_.size() > kLogLimit) log_.pop_front();
    if (listener_) listener_->rpsLogged(piece);
}

void RpsGame::changed() {
    if (listener_) listener_->rpsChanged();
}

}  // namespace quarvel
