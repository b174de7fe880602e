// Rock-paper-scissors with another copy of the bot: moves travel as whispers whose whole text is a marker,
// and the game window shows the game's log. The game lives here, apart from any window, so moves that
// arrive while the window is closed are kept and the window only mirrors this state.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "channel/later_subsystems.h"
#include "channel/line_queue.h"
#include "core/ports/clock.h"
#include "core/ports/console_sink.h"
#include "core/ports/timers.h"

namespace quarvel {

enum class RpsMove { Rock, Paper, Scissors };

// The whole whisper text of each marker, as the 8-bit code page carries it (0xA5 is the yen sign).
namespace rps_markers {
inline constexpr std::string_view Invite =
    "\xA5~\xA5"
    "0011H";
inline constexpr std::string_view Rock =
    "\xA5~\xA5"
    "0011T";
inline constexpr std::string_view Paper =
    "\xA5~\xA5"
    "0011{";
inline constexpr std::string_view Scissors =
    "\xA5~\xA5"
    "0011D";
inline constexpr std::string_view Quit =
    "\xA5~\xA5"
    "0011Q";
}  // namespace rps_markers

// "Rock", "Paper", "Scissors".
[[nodiscard]] std::string_view moveName(RpsMove move);

// One run of the game log in one colour; "\r\n" inside the text starts a new line.
struct RpsLogPiece {
    std::string text;
    Color color = 0;
    bool operator==(const RpsLogPiece&) const = default;
};

// The game window follows the game through these calls.
class RpsListener {
  public:
    virtual ~RpsListener() = default;
    // An invitation arrived: the window is to be shown.
    virtual void rpsShow() = 0;
    virtual void rpsLogged(const RpsLogPiece& piece) = 0;
    // The opponent, the move buttons or the moves known changed.
    virtual void rpsChanged() = 0;
};

// What the game window reads and drives.
class RpsTable {
  public:
    virtual ~RpsTable() = default;
    [[nodiscard]] virtual const std::string& opponent() const = 0;
    // The owner edits the opponent box.
    virtual void setOpponent(std::string name) = 0;
    [[nodiscard]] virtual bool movesEnabled() const = 0;
    [[nodiscard]] virtual bool YouPlayed() const = 0;
    [[nodiscard]] virtual bool TheyPlayed() const = 0;
    [[nodiscard]] virtual std::optional<RpsMove> Object() const = 0;   // the own move
    [[nodiscard]] virtual std::optional<RpsMove> Object2() const = 0;  // the opponent's move
    // The most recent part of the log, oldest first.
    [[nodiscard]] virtual const std::deque<RpsLogPiece>& log() const = 0;
    // "Invite", "Rock" / "Paper" / "Scissors", and the window closed by any means.
    virtual void invite() = 0;
    virtual void play(RpsMove move) = 0;
    virtual void windowClosed() = 0;
    // nullptr while no window listens.
    virtual void setListener(RpsListener* listener) = 0;
};

class RpsGame : public GameWhispers, public RpsTable {
  public:
    // The log keeps this many pieces; older ones are dropped so a chatty opponent cannot grow it forever.
    static constexpr size_t kLogLimit = 2000;
    static constexpr uint32_t kResultsInterval = 200;

    struct Deps {
        LineQueue& queue;
        Timers& timers;
        const Clock& clock;
    };
    explicit RpsGame(Deps deps);

    [[nodiscard]] bool handleWhisper(const std::string& name, const std::string& text) override;

    [[nodiscard]] const std::string& opponent() const override { return opponent_; }
    void setOpponent(std::string name) override;
    [[nodiscard]] bool movesEnabled() const override { return movesEnabled_; }
    [[nodiscard]] bool YouPlayed() const override { return own_.has_value(); }
    [[nodiscard]] bool TheyPlayed() const override { return theirs_.has_value(); }
    [[nodiscard]] std::optional<RpsMove> Object() const override { return own_; }
    [[nodiscard]] std::optional<RpsMove> Object2() const override { return theirs_; }
    [[nodiscard]] const std::deque<RpsLogPiece>& log() const override { return log_; }
    void invite() override;
    void play(RpsMove move) override;
    void windowClosed() override;
    void setListener(RpsListener* listener) override { listener_ = listener; }

  private:
    void newGame();
    void decide();
    void send(std::string_view marker);
    void AddRPS(std::string_view text, Color color);
    void append(RpsLogPiece piece);
    void changed();
    [[nodiscard]] bool fromOpponent(const std::string& name) const;

    Deps d_;
    RpsListener* listener_ = nullptr;
    std::string opponent_;
    bool movesEnabled_ = true;
    std::optional<RpsMove> own_;
    std::optional<RpsMove> theirs_;
    std::deque<RpsLogPiece> log_;
    std::unique_ptr<Timer> ResultsTimer_;
};

}  // namespace quarvel
