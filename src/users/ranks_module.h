// The rank system and clan auto-ranking in the bot: ranks.txt is read whenever the settings are, while the
// RanksFile setting is on.
#pragma once

#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "users/clan_auto_rank.h"
#include "users/ranks.h"
#include "users/safelist_changes.h"
#include "users/user_database.h"

namespace quarvel {

// Not a lifecycle module: ranks.txt belongs to the settings load (start-up and "&Reload" both run it) and
// is never written by the bot.
class RanksModule {
  public:
    RanksModule(const BotSettings& settings, const ChatState& chat, Console& console, const BotFolder& folder,
                UserDatabase& users, SafelistChanges& safelist)
        : settings_(settings),
          ranks_(console, folder, users, safelist),
          clan_(settings, chat, console, users, ranks_) {}

    // After settings.ini is read, and when the options window switches RanksFile: load ranks.txt when it
    // is on, otherwise drop the ranks.
    void applyRanksFileSetting() {
        if (settings_.RanksFile)
            ranks_.LoadRanks();
        else
            ranks_.discardRanks();
    }

    [[nodiscard]] Ranks& ranks() { return ranks_; }
    [[nodiscard]] const Ranks& ranks() const { return ranks_; }
    [[nodiscard]] ClanAutoRank& clan() { return clan_; }

  private:
    const BotSettings& settings_;
    Ranks ranks_;
    ClanAutoRank clan_;
};

}  // namespace quarvel
