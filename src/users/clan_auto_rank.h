// Clan auto-ranking: the user database follows the bot's Warcraft III clan. Each member of the clan list
// gets an entry whose access follows his clan rank (through the rank table when the rank system is on,
// fixed levels otherwise), and the entries of members who left are removed. Only entries with the flag "C"
// and no "@" in the name are clan-managed; every other entry is left alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "users/ranks.h"
#include "users/user_database.h"

namespace quarvel {

struct ClanMember {
    std::string name;
    int rank = 0;  // 0 to 4 as the clan packets carry it
};

class ClanAutoRank {
  public:
    ClanAutoRank(const BotSettings& settings, const ChatState& chat, Console& console, UserDatabase& users,
                 Ranks& ranks)
        : s_(settings), chat_(chat), console_(console), users_(users), ranks_(ranks) {}

    // The member list as it arrives from the clan: with AutoClanRank on, every member is synchronised, then
    // the entries of those no longer listed are removed.
    void syncMemberList(const std::vector<ClanMember>& members);

    // One member, by clan rank number or by the clan's rank text ("Peon(Probation Period)", "Peon",
    // "Grunt", "Shaman", "Chieftan"); any other rank changes nothing. users.txt is not saved here, apart
    // from the quiet save of a member added through the rank system.
    void SyncClanMember(std::string_view member, int clanRank);
    void SyncClanMember(std::string_view member, std::string_view clanRankText);
    // Removes the clan-managed entries whose names are not in `members`. An empty list removes nothing.
    void PruneClanMembers(const std::vector<std::string>& members);

  private:
    void sync(std::string_view member, ClanRank rank);
    void syncWithRanks(std::string_view member, ClanRank rank, const UserEntry* entry);
    void syncWithoutRanks(std::string_view member, ClanRank rank, const UserEntry* entry);
    [[nodiscard]] bool clanManaged(const UserEntry& entry) const;
    void say(const std::string& text);

    const BotSettings& s_;
    const ChatState& chat_;
    Console& console_;
    UserDatabase& users_;
    Ranks& ranks_;
};

}  // namespace quarvel
