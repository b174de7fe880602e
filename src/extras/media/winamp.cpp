/*
 * Wraps the MediaPlayer port for the media commands. It trims names and paths, maps the 0-255
 * volume onto the port's 0-1 scale, and turns microsecond counts into song texts. FadeStop starts
 * a fade that the fadeStop timer drives through fadeTick every kFadeStepMs. fadeStep_ is nonzero
 * while a fade runs, and the fade ends when TrackStop or the last tick restores fadeFrom_.
 */
#include "extras/media/winamp.h"

#include <algorithm>
#include <limits>

#include "core/text.h"
#include "extras/media/media_texts.h"

namespace quarvel {

Winamp::Winamp(MediaPlayer& player, Timers& timers, const BotSettings& settings)
    : player_(player),
      settings_(settings),
      fadeTimer_(timers.createTimer("fadeStop", [this] { fadeTick(); })) {
    fadeTimer_->setInterval(kFadeStepMs);
}

bool Winamp::FindWinamp() { return player_.FindWinamp(trim(settings_.MediaPlayer)); }

void Winamp::TrackStop() {
    // A stop during a fade ends the fade: the volume goes back at once.
    if (fading()) {
        fadeTimer_->setEnabled(false);
        fadeStep_ = 0;
        player_.SetVolume(fadeFrom_);
    }
    player_.TrackStop();
}

void Winamp::FadeStop() {
    if (fading()) return;  // the fade under way ends in the same stop
    // A player that reports no volume is treated as full, so the restored volume is 1.
    fadeFrom_ = player_.volume().value_or(1.0);
    fadeStep_ = 1;
    // The first step is taken at once: from 0.8 the volume drops to 19/20 of it, 0.76. Timer ticks
    // then take steps 2 to 19, and the twentieth tick stops.
    player_.SetVolume(fadeFrom_ * (kFadeSteps - 1) / kFadeSteps);
    fadeTimer_->setEnabled(true);
}

void Winamp::fadeTick() {
    if (!fading()) return;
    ++fadeStep_;
    if (fadeStep_ < kFadeSteps) {
        player_.SetVolume(fadeFrom_ * (kFadeSteps - fadeStep_) / kFadeSteps);
        return;
    }
    fadeTimer_->setEnabled(false);
    fadeStep_ = 0;
    // The order is silence, stop, restore. The stop happens at silence, and the player is left at
    // its former volume.
    player_.SetVolume(0);
    player_.TrackStop();
    player_.SetVolume(fadeFrom_);
}

void Winamp::SetVolume(int64_t volume) {
    // 128 gives 128/255, about 0.502. A value of 300 counts as 255.
    player_.SetVolume(static_cast<double>(std::clamp<int64_t>(volume, 0, kMaxVolume)) / kMaxVolume);
}

void Winamp::playNum(int64_t n) {
    // Numbers that would not survive the cast to int are ignored.
    if (n < 1 || n > std::numeric_limits<int>::max()) return;
    player_.playNum(static_cast<int>(n));
}

std::string Winamp::GetSongLength() {
    return songLengthText(player_.currentSong().lengthMicros.value_or(0) / 1000000);
}

std::string Winamp::GetCurrentSongPosition() {
    return songPositionText(player_.positionMicros().value_or(0) / 1000);
}

std::string Winamp::GetCurrentSongTitle(bool showTrackNumber) {
    return songTitleText(player_.currentSong(), showTrackNumber);
}

bool Winamp::startPlayer(std::string_view path) { return player_.startPlayer(trim(path)); }

}  // namespace quarvel
