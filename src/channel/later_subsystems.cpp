/*
 * Builds the display text of a joining user from the statstring and the user's flags, the
 * screening the do-nothing moderation applies to every join.
 */
#include "channel/later_subsystems.h"

#include "bnet/statstring.h"

namespace quarvel {

std::string withFlagTags(std::string display, uint32_t flags) {
    // Tags are appended in this fixed order with no separator: flags 0x22 turn "text" into
    // "text[Squelched][Ops]".
    if (flags & 0x20) display += "[Squelched]";
    if (flags & 0x02) display += "[Ops]";
    if (flags & 0x10) display += "[UDP Plug]";
    if (flags & 0x01) display += "[Blizz Rep]";
    return display;
}

// Leaves dropped false, so every join goes on.
ScreenedJoin NoModerationYet::ScreenJoin(const std::string&, uint32_t flags, int32_t,
                                         const std::string& statstring) {
    const StatstringInfo info = ParseStatstring(statstring);
    ScreenedJoin out;
    out.product = productOfStatstring(statstring);
    out.display = withFlagTags(info.description, flags);
    out.tier = info.values.tier;
    out.race = info.values.race;
    out.clan = info.values.clan;
    return out;
}

}  // namespace quarvel
