// The media player where the bot has none to control (no desktop session, a test): never found.
#pragma once

#include "core/ports/media_player.h"

namespace quarvel {

class NoMediaPlayer final : public MediaPlayer {
  public:
    bool FindWinamp(std::string_view) override { return false; }
    void TrackPlay() override {}
    void TrackStop() override {}
    void TrackPause() override {}
    void TrackNext() override {}
    void TrackPrev() override {}
    void ToggleRepeat() override {}
    void ToggleShuffle() override {}
    void SetVolume(double) override {}
    std::optional<double> volume() override { return std::nullopt; }
    void playNum(int) override {}
    void winampJumpToFile(std::string_view) override {}
    SongInfo currentSong() override { return {}; }
    std::optional<int64_t> positionMicros() override { return std::nullopt; }
    bool startPlayer(std::string_view) override { return false; }
};

}  // namespace quarvel
