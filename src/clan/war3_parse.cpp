/*
 * Builds the outgoing clan requests and interprets the incoming clan packets for War3Parse.
 * ParseClanInfo copies the body into a strict packet, and dispatch decodes it fully before the
 * matching handler writes to the console and updates myClan_, amLeader_, outOfClan_, the list
 * model and auto-rank. CreateClan saves a pending tag and name, and the later 0x70 candidate reply
 * reuses them to send the 0x71 mass invite. Invitation replies go through decide, which answers
 * from acceptInvite_ or through a desktop question guarded by alive_. requestClanList sets
 * listAsked_, so a later 0x75 clan info asks for the list again.
 */
#include "clan/war3_parse.h"

#include <algorithm>

#include "bnet/packet_report.h"
#include "clan/clan_texts.h"
#include "clan/clan_wire.h"
#include "core/colors.h"
#include "core/text.h"

namespace quarvel {
namespace {

using namespace colors;

// The server wants at least this many candidates before it lets a clan be founded.
constexpr size_t kFoundingCandidates = 9;
// The answer byte of the 0x72 and 0x79 replies: 6 when accepted, 4 when declined.
constexpr uint8_t kAnswerAccept = 6;
constexpr uint8_t kAnswerDecline = 4;

// Writes the row of `status` and answers true, or the table's unknown line and false.
bool writeStatus(Console& console, const ClanStatusTable& table, uint8_t status) {
    if (const ClanStatusText* row = findStatus(table, status)) {
        console.AddChat(row->text, row->color);
        return true;
    }
    // The false result reaches ParseClanInfo's caller as a clan packet whose status is unknown.
    console.AddChat(table.unknown, Orange);
    return false;
}

}  // namespace

// The result of sendBNCS is discarded, so none of the request builders reports a failed send.
void War3Parse::send(uint8_t id, const PacketWriter& body) { (void)sendBNCS(d_.bnet, id, body); }

// 0x7D: DWORD cookie.
void War3Parse::requestClanList() {
    // From now on a 0x75 clan info also refreshes the member list.
    listAsked_ = true;
    // The cookie is the clock's tick count when the request is made.
    send(0x7D, PacketWriter().dword(tick()));
}

// 0x77: DWORD cookie; NT name.
void War3Parse::WC3Invite(std::string_view name) { send(0x77, PacketWriter().dword(1).ntString(name)); }

// 0x78: DWORD cookie; NT name.
void War3Parse::WC3Remove(std::string_view name) { send(0x78, PacketWriter().dword(2).ntString(name)); }

// 0x7A: DWORD cookie; NT name; BYTE new rank.
void War3Parse::changeRank(uint32_t cookie, std::string_view name, uint8_t rank) {
    send(0x7A, PacketWriter().dword(cookie).ntString(name).byte(rank));
}
// Peon and Grunt requests carry cookie 11 and Shaman cookie 2. Rank bytes 1 to 3 are the numbers
// ClanRankName names Peon, Grunt and Shaman.
void War3Parse::WC3ChangeToPeon(std::string_view name) { changeRank(11, name, 1); }
void War3Parse::WC3ChangeToGrunt(std::string_view name) { changeRank(11, name, 2); }
void War3Parse::WC3ChangeToShaman(std::string_view name) { changeRank(2, name, 3); }

// 0x70: DWORD cookie; DWORD clan tag.
void War3Parse::CreateClan(std::string_view tag, std::string_view name) {
    // The saved tag is padded to four characters. MakeClanDWORDString strips outer blanks, so "QVT
    // " and "QVT" both give 0, T, V, Q, and the mass invite sends the same tag bytes as this
    // request.
    PendingClanTag_ = std::string(tag);
    if (PendingClanTag_.size() < 4) PendingClanTag_.resize(4, ' ');
    PendingClanName_ = std::string(name);
    send(0x70, PacketWriter().dword(tick()).bytes(MakeClanDWORDString(tag)));
    d_.console.AddChat(
        ">>[Clan Creation] Checking status of clan tag and looking for potential candidates...", Yellow);
}

bool War3Parse::ParseClanInfo(Packet& reader, uint8_t id) {
    const std::string& data = reader.GetData();
    // The cursor is clamped to the data's size, so a cursor past the end gives an empty packet
    // instead of a throw from substr. Any short read then throws PacketOverflowError.
    Packet p = Packet::strict(std::string_view(data).substr(std::min(reader.Position(), data.size())));
    try {
        return dispatch(id, p);
    } catch (const PacketOverflowError& e) {
        // The report shows the full BNCS frame when bncsFrame can build one, otherwise the raw
        // data. Returning true counts the broken packet as handled.
        const std::string frame = bncsFrame(id, data).value_or(data);
        reportPacketError(d_.console, e.number(), e.description(), frame, false);
        return true;
    }
}

// Every handler decodes its whole packet first, so a short one ends here before anything is done.
bool War3Parse::dispatch(uint8_t id, Packet& p) {
    switch (id) {
        case 0x70:
            return onCandidates(decodeClanCandidates(p));
        case 0x71:
            return onMassInviteResult(decodeClanMassInviteResult(p));
        case 0x72:
            onCreationInvitation(decodeClanCreationInvitation(p));
            return true;
        case 0x73:
            return onDisband(decodeClanRequestResult(p).status);
        case 0x74:
            return onNewChieftain(decodeClanRequestResult(p).status);
        case 0x75:
            onClanInfo(decodeClanInfo(p));
            return true;
        case 0x76:
            // The quit packet is decoded only so a short one throws; its value is not used.
            decodeClanQuit(p);
            onClanQuit();
            return true;
        case 0x77:
            // Invite, removal and rank results only print their status row.
            return writeStatus(d_.console, inviteResultTexts(), decodeClanRequestResult(p).status);
        case 0x78:
            return writeStatus(d_.console, removeResultTexts(), decodeClanRequestResult(p).status);
        case 0x79:
            onInvitation(decodeClanInvitation(p));
            return true;
        case 0x7A:
            return writeStatus(d_.console, rankResultTexts(), decodeClanRequestResult(p).status);
        case 0x7D:
            onMemberList(decodeClanMemberList(p));
            return true;
        case 0x7E:
            onMemberRemoved(decodeClanMemberRemoved(p));
            return true;
        case 0x7F:
            onMemberStatus(decodeClanMemberStatus(p));
            return true;
        case 0x81:
            onRankChanged(decodeClanRankChanged(p));
            return true;
        default:
            return false;
    }
}

bool War3Parse::onCandidates(const ClanCandidates& c) {
    bool known = true;
    // The text count is the server's count field, while the nine-candidate check uses the number
    // of names actually decoded.
    const std::string count = std::to_string(c.count);
    if (c.status == 0 && c.names.size() >= kFoundingCandidates) {
        // 0x71: DWORD cookie; NT clan name; DWORD clan tag; BYTE count; count NT names.
        PacketWriter invite;
        // Uses the name and tag CreateClan saved, with cookie 1, and lists every returned
        // candidate.
        invite.dword(1).ntString(PendingClanName_).bytes(MakeClanDWORDString(PendingClanTag_));
        invite.byte(static_cast<uint8_t>(c.names.size()));
        for (const std::string& name : c.names) invite.ntString(name);
        send(0x71, invite);
        d_.console.AddChat(">>[Clan] Inviting users...", Cyan);
    } else if (c.status == 0) {
        d_.console.AddChat(
            ">>[Clan] Not enough candidates were found (9 required).  Candidates must be in the same channel "
            "and not already in a clan.",
            Orange);
    } else if (c.status == 3) {
        d_.console.AddChat(">>[Clan] Not enough members to create the clan (" + count + ").", Orange);
    } else if (const ClanStatusText* row = findStatus(candidateTexts(), c.status)) {
        d_.console.AddChat(row->text, row->color);
    } else {
        // The unknown text is completed with the number: status 9 appends "9)." to it.
        d_.console.AddChat(std::string(candidateTexts().unknown) + std::to_string(c.status) + ").", Orange);
        known = false;
    }
    // The found users are listed after every outcome, failures included.
    d_.console.AddChat(">>[Clan] Found " + count + " users.", Yellow);
    for (const std::string& name : c.names) d_.console.AddChat(">> " + name, Cyan);
    return known;
}

bool War3Parse::onMassInviteResult(const ClanMassInviteResult& r) {
    const ClanStatusText* row = findStatus(massInviteTexts(), r.status);
    // Status 0 prints only its row; any other status also names the user on the next line.
    if (r.status == 0) {
        d_.console.AddChat(row->text, row->color);
        return true;
    }
    // A declined or impossible invitation names its user on the same line.
    if (row)
        d_.console.AddChat(row->text, row->color, /*saveLine=*/true);
    else
        d_.console.AddChat(massInviteTexts().unknown, Orange);
    d_.console.AddChat(">> " + r.name, LightGreen);
    // False only when the status has no row in the mass-invite table.
    return row != nullptr;
}

void War3Parse::writeDecision(bool accepted) {
    if (accepted)
        d_.console.AddChat(">>[Clan] You have accepted the invitation.", Green);
    else
        d_.console.AddChat(">>[Clan] You have declined the invitation.", Red);
}

void War3Parse::decide(const std::string& question, const std::string& title,
                       std::function<void(bool)> answer) {
    // With a stored answer the callback runs at once; every value other than kAccept declines, for
    // example 2 or 7.
    if (acceptInvite_ != kAsk) {
        answer(acceptInvite_ == kAccept);
        return;
    }
    // The connection goes on while the owner thinks; the answer is sent when given.
    std::weak_ptr<bool> alive = alive_;
    d_.desktop.yesNoBox(question, title, [alive, answer = std::move(answer)](bool yes) {
        if (!alive.expired()) answer(yes);
    });
}

void War3Parse::onCreationInvitation(const ClanInvitation& i) {
    const std::string tag = clanTagText(i.tag);
    d_.console.AddChat(">>[Clan] You have been invited to create a clan!", LightGreen);
    d_.console.AddChat(">>[Clan] Clan " + i.clanName + " [" + tag + "]", Yellow);
    d_.console.AddChat(">>[Clan] Invited by: " + i.inviter + "; inviting " +
                           std::to_string(i.invited.size()) + " total users.",
                       White);
    // The lambda copies the invitation, so its cookie, tag and inviter are still there when a
    // later answer arrives.
    decide("You have been invited to create Clan " + i.clanName + " [" + tag + "] by " + i.inviter +
               "\r\nAccept?",
           "Clan Creation Invitation", [this, i](bool accept) {
               // 0x72: DWORD cookie; DWORD clan tag; NT inviter; BYTE answer. The server matches the cookie
               // it sent.
               send(0x72, PacketWriter().dword(i.cookie).bytes(i.tag).ntString(i.inviter).byte(
                              accept ? kAnswerAccept : kAnswerDecline));
               // Here the decision line follows the reply, while onInvitation writes it before
               // sending.
               writeDecision(accept);
           });
}

void War3Parse::onInvitation(const ClanInvitation& i) {
    const std::string tag = clanTagText(i.tag);
    d_.console.AddChat({{">>[Clan] You have been invited to join Clan " + i.clanName + " [", Yellow},
                        {tag, Silver},
                        {"] by ", Yellow},
                        {i.inviter, LightGreen},
                        {".", Yellow}});
    decide(
        "You have been invited to join Clan " + i.clanName + " [" + tag + "] by " + i.inviter + "\r\nAccept?",
        "Clan Invitation", [this, i](bool accept) {
            writeDecision(accept);
            // 0x79: DWORD cookie; DWORD clan tag; NT inviter; BYTE answer.
            send(0x79, PacketWriter().dword(i.cookie).bytes(i.tag).ntString(i.inviter).byte(
                           accept ? kAnswerAccept : kAnswerDecline));
        });
}

void War3Parse::onClanInfo(const ClanInfo& i) {
    // A named clan ends the out-of-clan state, so member lists and status updates are accepted
    // again.
    outOfClan_ = false;
    myClan_ = clanTagText(i.tag);
    // Ranks 3 and 4 make the bot a leader.
    amLeader_ = isLeaderRank(i.rank);
    d_.console.AddChat("[Clan] You are a " + ClanRankName(i.rank) + " in Clan " + myClan_ + ".", Cyan);
    // Told of a clan after entering chat: the bot joined or founded one, and the list it has is not that
    // clan's. After a founding the server gives every member the same rank, so the list also brings the
    // bot's true one.
    if (listAsked_) requestClanList();
}

bool War3Parse::onDisband(uint8_t status) {
    // Only status 0 leaves the clan; other statuses just print their row.
    const bool known = writeStatus(d_.console, disbandTexts(), status);
    if (status == 0) leaveClan();
    return known;
}

bool War3Parse::onNewChieftain(uint8_t status) {
    if (status != 0) return writeStatus(d_.console, newChieftainTexts(), status);
    // The member updates of the old and the new chieftain come first.
    const auto& items = d_.list.items();
    const auto chief = std::find_if(items.begin(), items.end(),
                                    [](const ClanListItem& m) { return m.rank == ClanRankName(4); });
    if (chief == items.end())
        d_.console.AddChat("[Clan] Your clan has a new chieftain.", Yellow);
    else
        d_.console.AddChat("[Clan] " + chief->name + " is the new chieftain of your clan.", Yellow);
    return true;
}

void War3Parse::takeOwnRank(const ClanMemberEntry& m) {
    // The bot's name is matched without regard to case; entries for other members leave amLeader_
    // unchanged.
    if (equalsNoCase(m.name, d_.chat.BotName)) amLeader_ = isLeaderRank(m.rank);
}

void War3Parse::leaveClan() {
    outOfClan_ = true;
    amLeader_ = false;
    myClan_.clear();
    d_.list.clear();
}

void War3Parse::onClanQuit() {
    leaveClan();
    d_.console.AddChat(">>[Clan] You have left the clan or have been removed", Orange);
}

void War3Parse::onMemberList(const std::vector<ClanMemberEntry>& members) {
    // Lists arriving after the bot left are dropped until onClanInfo clears outOfClan_.
    if (outOfClan_) return;
    if (d_.settings.DisClan)
        d_.console.AddChat("[Clan] Your clan has " + std::to_string(members.size()) + " members.", Cyan);
    std::vector<ClanListItem> items;
    std::vector<ClanMember> ranked;
    items.reserve(members.size());
    ranked.reserve(members.size());
    for (const ClanMemberEntry& m : members) {
        takeOwnRank(m);
        items.push_back({m.name, ClanRankName(m.rank), ClanStatusName(m.status)});
        ranked.push_back({m.name, m.rank});
    }
    // The list gets rank and status names, while auto-rank gets the raw rank numbers.
    d_.list.fill(items);
    // Synchronises and prunes only while AutoClanRank is on, and prunes nobody for an empty list.
    d_.autoRank.syncMemberList(ranked);
}

void War3Parse::onMemberRemoved(const std::string& name) {
    // Unlike onMemberStatus, this runs even while outOfClan_ is set.
    d_.list.UpdateClanMember(name, "", "");
    d_.console.AddChat("[Clan] " + name + " has been removed from the clan.", Yellow);
}

void War3Parse::onMemberStatus(const ClanMemberEntry& m) {
    if (outOfClan_) return;
    const std::string rank = ClanRankName(m.rank);
    const std::string status = ClanStatusName(m.status);
    d_.list.UpdateClanMember(m.name, rank, status);
    // The bot's own entry updates amLeader_ after its list row is written.
    takeOwnRank(m);
    if (d_.settings.DisClan)
        d_.console.AddChat(
            "[Clan] Status update: " + m.name + " is now a " + rank + " and " + status + " " + m.location,
            Cyan);
}

void War3Parse::onRankChanged(const ClanRankChanged& r) {
    // The ranks are shown as numbers, not names.
    d_.console.AddChat("[Clan] " + r.by + " changed your rank from " + std::to_string(r.oldRank) + " to " +
                           std::to_string(r.newRank) + ".",
                       Cyan);
    // Only amLeader_ changes here; the member list is not touched.
    amLeader_ = isLeaderRank(r.newRank);
}

}  // namespace quarvel
