// The media player on the bot's desktop, which the media commands remote-control. The operations keep the
// names the media commands know them by. Every call returns promptly: a player that does not answer in
// time counts as gone, and until FindWinamp finds one again the operations do nothing and the queries
// answer empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

// What the player says about the song it is on; texts in the bot's 8-bit code page.
struct SongInfo {
    std::string artist;  // empty when the player does not know it
    std::string title;
    std::optional<int64_t> lengthMicros;
    // Position of the song in the player's track list, from 0; none without a list or when not in it.
    std::optional<size_t> trackIndex;
};

class MediaPlayer {
  public:
    virtual ~MediaPlayer() = default;

    // Looks the player up: the one named `preferred` when it runs, else the first one playing, else the
    // first one found. False when there is none, or none that answers.
    [[nodiscard]] virtual bool FindWinamp(std::string_view preferred) = 0;

    virtual void TrackPlay() = 0;
    virtual void TrackStop() = 0;
    virtual void TrackPause() = 0;
    virtual void TrackNext() = 0;
    virtual void TrackPrev() = 0;
    // Repeat of the whole list on or off.
    virtual void ToggleRepeat() = 0;
    virtual void ToggleShuffle() = 0;
    // The volume as a share of full: 0 silent, 1 full.
    virtual void SetVolume(double level) = 0;
    [[nodiscard]] virtual std::optional<double> volume() = 0;
    // Goes to the n-th entry of the track list, counting from 1, and plays it; a player without a list or
    // with fewer entries does nothing.
    virtual void playNum(int n) = 0;
    // Plays the first entry of the track list whose title or artist holds `text` in any letter case;
    // nothing when none does.
    virtual void winampJumpToFile(std::string_view text) = 0;

    [[nodiscard]] virtual SongInfo currentSong() = 0;
    [[nodiscard]] virtual std::optional<int64_t> positionMicros() = 0;

    // Starts the player program: `command` is a program with its arguments as a desktop entry's Exec
    // line writes them, empty for the desktop's default player of audio. True when a process started.
    [[nodiscard]] virtual bool startPlayer(std::string_view command) = 0;
};

}  // namespace quarvel
