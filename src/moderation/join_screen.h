// The tests every joining user passes before he is greeted: the door (full lockdown, the armed EFP First
// ban), the rejoin, auto-ban, shitlist and mass-load tests of the packet path, then in the join handler the
// bot check, channel password, lockdown, the Warcraft III clan and level tests and squelched users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "channel/channel_list.h"
#include "channel/later_subsystems.h"
#include "channel/protection_queue.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "moderation/channel_password.h"
#include "moderation/flood_guard.h"
#include "moderation/stored_lists.h"
#include "users/user_access.h"

namespace quarvel {

class JoinScreen {
  public:
    struct Deps {
        Console& console;
        const BotSettings& settings;
        const ChatState& chat;
        ProtectionQueue& queue;
        const ChannelList& roster;
        StoredLists& lists;
        FloodGuard& flood;
        PasswordGuard& password;
        const UserAccess& users;
    };
    explicit JoinScreen(const Deps& deps) : d_(deps) {}

    void PreScreenJoin(std::string_view rawName, std::string_view name);
    void ScreenBots(std::string_view name, int32_t ping, uint32_t flags);
    ScreenedJoin ScreenJoin(std::string_view name, uint32_t flags, int32_t ping, std::string_view statstring);
    [[nodiscard]] bool JoinOpen() const { return JoinOpen_; }
    void setJoinOpen(bool open) { JoinOpen_ = open; }

    // Ban evasion: a user banned while the bot watched comes back.
    bool CheckAutoBan(std::string_view name);
    // The shitlist, then the tagbans on the name.
    bool CheckShitlist(std::string_view name);
    // Tagbans against `text` (the name when empty); spared users are never tag-banned.
    bool MatchTagban(std::string_view name, std::string_view text);
    // The lockdown of a user already present.
    void LockdownCheck(std::string_view name);

  private:
    Deps d_;
    bool JoinOpen_ = true;
};

}  // namespace quarvel
