// The clan object: lives while the bot is logged on with a Warcraft III product. It builds the clan
// requests and interprets the clan packets the logon parser hands on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bnet/packet.h"
#include "bnet/packet_writer.h"
#include "clan/clan_list.h"
#include "clan/clan_packets.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "core/ports/desktop.h"
#include "core/ports/transport.h"
#include "users/clan_auto_rank.h"

namespace quarvel {

class War3Parse {
  public:
    struct Deps {
        Transport& bnet;
        const Clock& clock;  // the cookies of the requests
        Console& console;
        Desktop& desktop;  // the invitation question
        const BotSettings& settings;
        const ChatState& chat;  // the bot's own name among the members
        ClanAutoRank& autoRank;
        ClanListModel& list;
    };
    explicit War3Parse(const Deps& deps) : d_(deps) {}
    War3Parse(const War3Parse&) = delete;
    War3Parse& operator=(const War3Parse&) = delete;

    // Answers to invitations.
    static constexpr int16_t kAsk = 0;
    static constexpr int16_t kAccept = 1;
    static constexpr int16_t kDecline = 2;  // any value but 0 and 1 declines

    void requestClanList();
    void WC3Invite(std::string_view name);
    void WC3Remove(std::string_view name);
    void WC3ChangeToPeon(std::string_view name);
    void WC3ChangeToGrunt(std::string_view name);
    void WC3ChangeToShaman(std::string_view name);
    void CreateClan(std::string_view tag, std::string_view name);

    // A received packet the logon parser did not handle, its body at the cursor. False for packets that
    // are no clan packets, and for clan packets with a status the bot does not know; a clan packet missing
    // a field is reported like any broken packet and counts as handled.
    [[nodiscard]] bool ParseClanInfo(Packet& reader, uint8_t id);

    [[nodiscard]] const std::string& myClan() const { return myClan_; }
    [[nodiscard]] bool amLeader() const { return amLeader_; }
    [[nodiscard]] int16_t acceptInvite() const { return acceptInvite_; }
    void setAcceptInvite(int16_t answer) { acceptInvite_ = answer; }
    [[nodiscard]] const std::string& PendingClanTag() const { return PendingClanTag_; }
    [[nodiscard]] const std::string& PendingClanName() const { return PendingClanName_; }

  private:
    [[nodiscard]] bool dispatch(uint8_t id, Packet& p);
    bool onCandidates(const ClanCandidates& c);
    bool onMassInviteResult(const ClanMassInviteResult& r);
    void onCreationInvitation(const ClanInvitation& i);
    void onInvitation(const ClanInvitation& i);
    void onClanInfo(const ClanInfo& i);
    void onClanQuit();
    // Out of the clan, by leaving, removal or disband: no tag, no leader's standing, no member list.
    void leaveClan();
    void onMemberList(const std::vector<ClanMemberEntry>& members);
    void onMemberRemoved(const std::string& name);
    void onMemberStatus(const ClanMemberEntry& m);
    void onRankChanged(const ClanRankChanged& r);
    bool onDisband(uint8_t status);
    bool onNewChieftain(uint8_t status);
    // A member entry about the bot itself carries its rank.
    void takeOwnRank(const ClanMemberEntry& m);
    // Asks the owner when acceptInvite says so; `answer` runs now or once the owner answers, unless this
    // object is gone by then (the connection ended).
    void decide(const std::string& question, const std::string& title, std::function<void(bool)> answer);
    void writeDecision(bool accepted);
    void changeRank(uint32_t cookie, std::string_view name, uint8_t rank);
    void send(uint8_t id, const PacketWriter& body);
    [[nodiscard]] uint32_t tick() const { return d_.clock.tickCount(); }

    Deps d_;
    std::string myClan_;
    bool amLeader_ = false;
    int16_t acceptInvite_ = kAsk;
    bool listAsked_ = false;  // the bot asked for its member list: it is in chat
    // The bot left its clan or saw it disbanded: member entries still on their way are of a clan it is
    // no longer in, until the server names a clan again.
    bool outOfClan_ = false;
    std::string PendingClanTag_;
    std::string PendingClanName_;
    // Answers of the non-modal question may come after this object is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quarvel
