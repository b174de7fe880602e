// The texts the media commands show for a song: its length, the position in it and its title.
#pragma once

#include <cstdint>
#include <string>

#include "core/ports/media_player.h"

namespace quarvel {

// Minutes with at least two digits, ":", seconds with two: 65 seconds give "01:05". Negative counts as 0.
[[nodiscard]] std::string songLengthText(int64_t seconds);
// The same for a position in milliseconds, whole seconds only: 59,999 ms give "00:59".
[[nodiscard]] std::string songPositionText(int64_t milliseconds);
// "artist - title", the title alone without an artist; with `showTrackNumber` the entry number (from 1)
// and ": " before it when the player knows where the song stands in its list.
[[nodiscard]] std::string songTitleText(const SongInfo& song, bool showTrackNumber);

}  // namespace quarvel
