// The console's fixed colours, as 0x00BBGGRR integers.
#pragma once

#include "core/ports/console_sink.h"

namespace quarvel::colors {

inline constexpr Color Green = 65280;         // #00FF00
inline constexpr Color Yellow = 65535;        // #FFFF00
inline constexpr Color Silver = 12632256;     // #C0C0C0
inline constexpr Color Orange = 33023;        // #FF8000
inline constexpr Color Red = 255;             // #FF0000
inline constexpr Color Magenta = 16711935;    // #FF00FF
inline constexpr Color Cyan = 16776960;       // #00FFFF
inline constexpr Color White = 16777215;      // #FFFFFF
inline constexpr Color LightGreen = 8454016;  // #80FF80

}  // namespace quarvel::colors
