/*
 * For each clan result packet, holds a fixed table of status codes with their console line and
 * color, plus a line for any status not listed. Each ClanStatusTable views one constant array
 * through a span. A handler looks up the received status with findStatus and, on nullptr, writes
 * the table's unknown line.
 */
#include "clan/clan_texts.h"

#include <array>

#include "core/colors.h"

namespace quarvel {
namespace {

using namespace colors;

// Status 0 with too few names and status 3 add the count; the candidate handler writes those.
constexpr auto kCandidates = std::to_array<ClanStatusText>({
    {1, ">>[Clan] Clan tag already in use.", Orange},
    {2, ">>[Clan] You have already created a clan within the minimum time period.", Orange},
    {8, ">>[Clan] You cannot create a clan (already in a clan?).", Orange},
    {10, ">>[Clan] Invalid clan tag.", Orange},
});

// Statuses 4 and 5 leave the line open for the name that follows.
constexpr auto kMassInvite = std::to_array<ClanStatusText>({
    {0, ">>[Clan] Clan mass invite success!", Green},
    {4, ">>[Clan] Clan mass invite failed - a user declined.", Orange},
    {5, ">>[Clan] cannot invite (not in channel or already in clan).", Orange},
});

// The server tells every member online that the clan is gone; the failures go to the one who asked.
constexpr auto kDisband = std::to_array<ClanStatusText>({
    {0, "[Clan] Your clan has been disbanded.", Orange},
    {1, "[Clan] Clan disband failed.", Orange},
    {2, "[Clan] Clan disband failed (the clan is too young to be disbanded).", Orange},
    {7, "[Clan] Clan disband failed (only the chieftain may disband the clan).", Orange},
});

// Success names the new chieftain; the handler writes that line.
constexpr auto kNewChieftain = std::to_array<ClanStatusText>({
    {1, "[Clan] Chieftain change failed.", Orange},
});

// Invitation results: only status 0 is green, and every listed failure is orange.
constexpr auto kInvite = std::to_array<ClanStatusText>({
    {0, "[Clan] Clan invitation accepted!", Green},
    {1, "[Clan] Invitation sent to invalid user.", Orange},
    {4, "[Clan] Clan invitation rejected.", Orange},
    {5, "[Clan] Clan invitation failed (user is not in channel or is already in a clan).", Orange},
    {7, "[Clan] Clan invitation failed (you do not have invite privileges).", Orange},
    {8, "[Clan] Clan invitation failed (cannot invite user).", Orange},
    {9, "[Clan] Clan invitation failed (clan is full).", Orange},
});

// Removal results, each with its own reason; a status not listed falls to the table's unknown
// line.
constexpr auto kRemove = std::to_array<ClanStatusText>({
    {0, "[Clan] User successfully removed from clan!", Green},
    {1, "[Clan] Clan user removal failed.", Orange},
    {7, "[Clan] Clan user removal failed (you do not have permission to remove that user).", Orange},
    {8,
     "[Clan] Clan user removal failed (you cannot remove users from the clan during the probation period).",
     Orange},
});

// Rank change results carry the ">>" prefix, like the candidate and mass invite texts and unlike
// the disband, chieftain, invite and removal ones.
constexpr auto kRank = std::to_array<ClanStatusText>({
    {0, ">>[Clan] User successfully demoted/promoted!", Green},
    {1, ">>[Clan] User rank change failed.", Orange},
    {2, ">>[Clan] User rank change failed (still in probation period).", Orange},
    {7,
     ">>[Clan] User rank change failed (you are not authorized to perform rank changes; must be a shaman or "
     "cheiftan).",
     Orange},
    {8, ">>[Clan] User rank change failed (that person has a higher rank than you)", Orange},
});

// Each table pairs a span over one array above with its fallback line; the arrays live for the
// whole program, so the spans never outlive them.
const ClanStatusTable kCandidateTable{kCandidates, ">>[Clan] Unknown clan invitation list status code ("};
const ClanStatusTable kMassInviteTable{kMassInvite, ">>[Clan] Unknown mass invite response."};
const ClanStatusTable kDisbandTable{kDisband, "[Clan] Clan disband failed (unknown reason)."};
const ClanStatusTable kNewChieftainTable{kNewChieftain, "[Clan] Chieftain change failed (unknown reason)."};
const ClanStatusTable kInviteTable{kInvite, "[Clan] Clan invitation failed (unknown reason)."};
const ClanStatusTable kRemoveTable{kRemove, "[Clan] Clan user removal failed (unknown reason)."};
const ClanStatusTable kRankTable{kRank, ">>[Clan] User Promote/Demote Exception"};

}  // namespace

// The accessors return references to these namespace-scope objects, so callers may keep them for
// the program's lifetime.
const ClanStatusTable& candidateTexts() { return kCandidateTable; }
const ClanStatusTable& massInviteTexts() { return kMassInviteTable; }
const ClanStatusTable& disbandTexts() { return kDisbandTable; }
const ClanStatusTable& newChieftainTexts() { return kNewChieftainTable; }
const ClanStatusTable& inviteResultTexts() { return kInviteTable; }
const ClanStatusTable& removeResultTexts() { return kRemoveTable; }
const ClanStatusTable& rankResultTexts() { return kRankTable; }

// A linear search that returns the first row with that status; no table lists a status twice, so
// the first row is the only one. For example, findStatus(inviteResultTexts(), 9) gives the
// clan-is-full row, and status 3 gives nullptr.
const ClanStatusText* findStatus(const ClanStatusTable& table, uint8_t status) {
    for (const ClanStatusText& row : table.rows)
        if (row.status == status) return &row;
    return nullptr;
}

}  // namespace quarvel
