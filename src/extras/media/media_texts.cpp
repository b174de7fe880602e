/*
 * Formats song lengths, positions and titles for the media commands. Both time texts go through
 * minutesAndSeconds, which clamps negatives to zero and pads each part to at least two digits.
 */
#include "extras/media/media_texts.h"

#include <algorithm>

namespace quarvel {
namespace {

std::string twoDigits(int64_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

std::string minutesAndSeconds(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    // Minutes are never split into hours: 3,725 seconds give "62:05".
    return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

}  // namespace

std::string songLengthText(int64_t seconds) { return minutesAndSeconds(seconds); }

std::string songPositionText(int64_t milliseconds) { return minutesAndSeconds(milliseconds / 1000); }

std::string songTitleText(const SongInfo& song, bool showTrackNumber) {
    std::string text = song.artist.empty() ? song.title : song.artist + " - " + song.title;
    // trackIndex counts from 0, so index 4 shows as "5: ".
    if (showTrackNumber && song.trackIndex) text = std::to_string(*song.trackIndex + 1) + ": " + text;
    return text;
}

}  // namespace quarvel
