// The Warcraft III clan in the bot: the clan object while a Warcraft III logon runs, the clan list it
// keeps, and the popup actions on both lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bnet/packet.h"
#include "channel/later_subsystems.h"
#include "clan/clan_actions.h"
#include "clan/clan_list.h"
#include "clan/war3_parse.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/module.h"
#include "core/ports/clock.h"
#include "core/ports/desktop.h"
#include "core/ports/transport.h"
#include "core/products.h"
#include "users/clan_auto_rank.h"

namespace quarvel {

class ClanModule final : public Module, public ClanView {
  public:
    struct Deps {
        Transport& bnet;
        const Clock& clock;
        Console& console;
        Desktop& desktop;
        const BotSettings& settings;
        const ChatState& chat;
        ClanAutoRank& autoRank;
        CommandParser& commands;  // the channel list's invitation goes through the invite command
    };
    explicit ClanModule(const Deps& deps);

    // The authentication info went out: a Warcraft III logon carries a clan, any other none.
    void logonStarted(const Product& product);
    // The server confirmed entering chat: a Warcraft III bot asks for its member list and declines
    // invitations until told otherwise.
    void OnEnterChat(const Product& product);
    // A packet the connection does not decode; only the clan object knows any.
    [[nodiscard]] bool otherPacket(uint8_t id, Packet& body);

    // Module: the clan object and its list end with the connection.
    void disconnected() override;

    // ClanView
    [[nodiscard]] bool amLeader() const override { return war3_ && war3_->amLeader(); }
    [[nodiscard]] std::string clanTag() const override { return war3_ ? war3_->myClan() : std::string(); }

    // The clan object, or nullptr while the bot carries no clan.
    [[nodiscard]] War3Parse* war3() { return war3_ ? &*war3_ : nullptr; }
    [[nodiscard]] const ClanListModel& list() const { return list_; }
    // The clan list widget follows the list through its listener.
    void setListListener(ClanListListener* listener) { list_.setListener(listener); }
    [[nodiscard]] ClanActions& actions() { return actions_; }

  private:
    void ensureClan();

    War3Parse::Deps war3Deps_;
    ClanListModel list_;
    std::optional<War3Parse> war3_;
    ClanActions actions_;
};

}  // namespace quarvel
