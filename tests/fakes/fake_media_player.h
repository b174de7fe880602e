// A media player that answers what the test sets and records what it was told, one text per operation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/ports/media_player.h"

namespace quarvel::test {

class FakeMediaPlayer final : public MediaPlayer {
  public:
    bool running = true;  // FindWinamp finds it
    bool starts = true;   // startPlayer starts a process
    double level = 0.5;
    SongInfo song{"Artist", "Title", 65000000, 4};
    // positionMicros returns this value, so 59999000 reads as 59.999 seconds.
    int64_t position = 59999000;
    // One text per operation, in call order. For example, SetVolume(0.25) adds "volume 0.250000",
    // because std::to_string prints six decimals.
    std::vector<std::string> calls;

    bool FindWinamp(std::string_view preferred) override {
        // Keeps only the latest name, so a test sees what the last search asked for.
        preferredAsked = std::string(preferred);
        return running;
    }
    void TrackPlay() override { calls.emplace_back("play"); }
    void TrackStop() override { calls.emplace_back("stop"); }
    void TrackPause() override { calls.emplace_back("pause"); }
    void TrackNext() override { calls.emplace_back("next"); }
    void TrackPrev() override { calls.emplace_back("previous"); }
    void ToggleRepeat() override { calls.emplace_back("repeat"); }
    void ToggleShuffle() override { calls.emplace_back("shuffle"); }
    void SetVolume(double to) override {
        level = to;
        calls.push_back("volume " + std::to_string(to));
    }
    // Returns level whatever running says; running affects only FindWinamp.
    std::optional<double> volume() override { return level; }
    void playNum(int n) override { calls.push_back("playnum " + std::to_string(n)); }
    void winampJumpToFile(std::string_view text) override { calls.push_back("jump " + std::string(text)); }
    SongInfo currentSong() override { return song; }
    std::optional<int64_t> positionMicros() override { return position; }
    // The brackets make an empty command visible as "start []", and they show where a command with
    // spaces begins and ends.
    bool startPlayer(std::string_view command) override {
        calls.push_back("start [" + std::string(command) + "]");
        return starts;
    }

    // Stays empty until FindWinamp is called.
    std::string preferredAsked;
};

}  // namespace quarvel::test
