// The rank system: users are added, promoted and demoted by the named ranks of ranks.txt, which bring their
// access, flags, safelisting and greeting.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bot_folder.h"
#include "core/console.h"
#include "users/rank_table.h"
#include "users/safelist_changes.h"
#include "users/user_database.h"

namespace quarvel {

class Ranks {
  public:
    Ranks(Console& console, const BotFolder& folder, UserDatabase& users, SafelistChanges& safelist)
        : console_(console), folder_(folder), users_(users), safelist_(safelist) {}

    // Replaces the table and the clan rank map with what ranks.txt holds.
    void LoadRanks();
    // The rank system switched off: no ranks any more; the clan rank map stays.
    void discardRanks() { table_.ranks.clear(); }

    // The request is "user access [rank name]" or "user rank name". Sets the user (access 0 removes him),
    // saves users.txt quietly and puts him on or off the safelist as his rank says; the answer text.
    // A speaker other than the bot itself can give neither his own access nor act on his equals.
    [[nodiscard]] std::string ApplyRank(std::string_view request, std::string_view speaker,
                                        bool speakerIsBot);
    // One rank up (towards the first of the file) or down, through ApplyRank.
    [[nodiscard]] std::string PromoteUser(std::string_view user, std::string_view speaker, bool speakerIsBot);
    [[nodiscard]] std::string DemoteUser(std::string_view user, std::string_view speaker, bool speakerIsBot);

    // The rank table in the console.
    void ShowRankTable();
    // The ranks answer.
    [[nodiscard]] std::vector<std::string> RankList() const { return rankListText(table_); }

    // The greeting of the user's rank, when his rank is in the table.
    [[nodiscard]] std::optional<std::string> rankGreeting(std::string_view name) const;

    // Clan auto-ranking adds members without anyone asking, in the bot's own name: users.txt is saved only
    // when an unasked save may rewrite it. The member is a name as the server gave it, never read as words.
    void applyRankUnasked(std::string_view member, int16_t access, std::string_view rankName);

    [[nodiscard]] const RankTable& table() const { return table_; }
    [[nodiscard]] const ClanRankMap& clanRankMap() const { return map_; }

  private:
    struct Request {
        std::string_view user;
        int64_t access = 0;
        std::string rankName;
    };
    std::string applyRank(const Request& request, std::string_view speaker, bool speakerIsBot, bool asked);
    std::string moveUser(std::string_view user, std::string_view speaker, bool speakerIsBot, int step);

    Console& console_;
    const BotFolder& folder_;
    UserDatabase& users_;
    SafelistChanges& safelist_;
    RankTable table_;
    ClanRankMap map_;
};

}  // namespace quarvel
