// What the owner does from the clan list's popup menu (rank changes, removal, web profiles) and the clan
// items of the channel list's popup menu (invitation, web profiles). The menus act on the selected item.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "channel/later_subsystems.h"
#include "clan/clan_list.h"
#include "clan/war3_parse.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/desktop.h"

namespace quarvel {

enum class Ladder { ReignOfChaos, FrozenThrone };

// The ladder page of a player: ladder host, the game's profile path, "?Gateway=" realm "&PlayerName="
// name, realm and name escaped. nullopt unless the host is an http or https address.
[[nodiscard]] std::optional<std::string> profileAddress(std::string_view ladderHost, Ladder ladder,
                                                        std::string_view gateway, std::string_view name);
// Every byte but letters, digits and "-._~" as "%XX".
[[nodiscard]] std::string percentEncode(std::string_view bytes);

class ClanActions {
  public:
    struct Deps {
        std::optional<War3Parse>& war3;  // empty while the bot carries no clan
        const ClanListModel& list;
        Console& console;
        Desktop& desktop;
        const BotSettings& settings;  // the ladder host
        const ChatState& chat;        // War3RealmName, BotName
        CommandParser& commands;
    };
    explicit ClanActions(const Deps& deps) : d_(deps) {}

    // The clan list popup, on the item at `index` of the list; nothing for an index past its end.
    void promote(size_t index);
    void demote(size_t index);
    void remove(size_t index);
    void webProfile(size_t index, Ladder ladder);

    // The channel list popup, on a roster name.
    void invite(const std::string& name);
    // Names of another realm ("Name@Azeroth") are looked up without the realm.
    void channelWebProfile(std::string_view name, Ladder ladder);

  private:
    // The clan object and the selected member, when the rank and removal items can act.
    [[nodiscard]] const ClanListItem* member(size_t index) const;
    void openProfile(std::string_view name, Ladder ladder);

    Deps d_;
};

}  // namespace quarvel
