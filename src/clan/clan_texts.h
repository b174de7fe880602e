// The console texts of the clan results: one row per status the server may answer, and the line for
// the statuses the bot does not know.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/ports/console_sink.h"

namespace quarvel {

struct ClanStatusText {
    uint8_t status;
    std::string_view text;
    Color color;
};

struct ClanStatusTable {
    std::span<const ClanStatusText> rows;
    std::string_view unknown;  // written in orange; the packet then counts as unhandled
};

[[nodiscard]] const ClanStatusTable& candidateTexts();     // 0x70
[[nodiscard]] const ClanStatusTable& massInviteTexts();    // 0x71
[[nodiscard]] const ClanStatusTable& disbandTexts();       // 0x73
[[nodiscard]] const ClanStatusTable& newChieftainTexts();  // 0x74, but for its success
[[nodiscard]] const ClanStatusTable& inviteResultTexts();  // 0x77
[[nodiscard]] const ClanStatusTable& removeResultTexts();  // 0x78
[[nodiscard]] const ClanStatusTable& rankResultTexts();    // 0x7A

// The row of `status`, or nullptr.
[[nodiscard]] const ClanStatusText* findStatus(const ClanStatusTable& table, uint8_t status);

}  // namespace quarvel
