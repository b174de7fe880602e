// The media player as the media commands use it: its operations over the MediaPlayer port, with the
// player's 0-255 volume scale, the song texts and the fade-out stop, which runs on the bot's timers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/bot_settings.h"
#include "core/ports/media_player.h"
#include "core/ports/timers.h"

namespace quarvel {

class Winamp {
  public:
    static constexpr int kMaxVolume = 255;
    static constexpr uint32_t kFadeStepMs = 100;
    static constexpr int kFadeSteps = 20;  // two seconds from the volume the fade finds down to silence

    // `settings`: [Options] MediaPlayer names the player to prefer.
    Winamp(MediaPlayer& player, Timers& timers, const BotSettings& settings);

    // Whether a player runs and answers; every media command asks first.
    [[nodiscard]] bool FindWinamp();
    void TrackPlay() { player_.TrackPlay(); }
    void TrackStop();
    void TrackPause() { player_.TrackPause(); }
    void TrackNext() { player_.TrackNext(); }
    void TrackPrev() { player_.TrackPrev(); }
    void ToggleRepeat() { player_.ToggleRepeat(); }
    void ToggleShuffle() { player_.ToggleShuffle(); }
    // Lowers the volume to nothing over two seconds, stops, then puts the volume back as it was.
    void FadeStop();
    [[nodiscard]] bool fading() const { return fadeStep_ > 0; }
    // On the player's scale of 0 to 255; beyond it counts as the nearest end.
    void SetVolume(int64_t volume);
    void playNum(int64_t n);
    void winampJumpToFile(std::string_view text) { player_.winampJumpToFile(text); }
    [[nodiscard]] std::string GetSongLength();
    [[nodiscard]] std::string GetCurrentSongPosition();
    [[nodiscard]] std::string GetCurrentSongTitle(bool showTrackNumber);
    // Starts `path` (trimmed), or the desktop's own audio player when it is empty. True when it started.
    [[nodiscard]] bool startPlayer(std::string_view path);

  private:
    void fadeTick();

    MediaPlayer& player_;
    const BotSettings& settings_;
    std::unique_ptr<Timer> fadeTimer_;
    int fadeStep_ = 0;  // steps taken while fading, 0 when not fading
    double fadeFrom_ = 1;
};

}  // namespace quarvel
