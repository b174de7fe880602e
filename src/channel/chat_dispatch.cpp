/*
 * Turns the server's chat events into roster, view, console, moderation, queue and script updates
 * for the current session. onChatEvent drops events of any other session and routes each event id
 * to one handler. The talk, emote, join and leave handlers run the moderation checks before they
 * display anything. Entering chat resets the realm names and the view. Entering a channel empties
 * the roster and the heir and clears ops until the bot's own user or flags event shows them again.
 * The heir kept in the channel state is designated only while the bot has ops, and a sole operator
 * of its own channel queues a rejoin.
 */
#include "channel/chat_dispatch.h"

#include <exception>

#include "bnet/statstring.h"
#include "channel/realm.h"
#include "channel/user_flags.h"
#include "core/colors.h"
#include "core/text.h"

namespace quarvel {
namespace {

using namespace colors;

// Flag bits as tested here: 0x02 an operator and 0x20 squelched; the bot counts as having ops when
// its own entry carries 0x02 or 0x08.
constexpr uint32_t kOps = 0x02;
constexpr uint32_t kServerOps = 0x08;  // a real channel operator on the open server family
constexpr uint32_t kSquelched = 0x20;

// Handlers that go on past a failing step run each step through this.
template <typename Step>
void step(Step s) {
    // Only std::exception is caught; any other thrown type still leaves the handler.
    try {
        s();
    } catch (const std::exception&) {
        // the step's failure is ignored; the next step runs
    }
}

// Formats milliseconds as seconds with up to three decimals and trailing zeros dropped: 1250 gives
// "1" plus "250" trimmed to "25", so "1.25"; 1005 gives "1.005"; 3000 gives "3".
std::string secondsText(int64_t ms) {
    std::string out = std::to_string(ms / 1000);
    int64_t rest = ms % 1000;
    if (rest < 0) rest = -rest;
    if (rest != 0) {
        // Adding 1000 and cutting the first digit pads the remainder to three digits, so 5 becomes
        // "005".
        std::string frac = std::to_string(1000 + rest).substr(1);
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        out += "." + frac;
    }
    return out;
}

}  // namespace

void ChatDispatcher::OnEnterChat(uint32_t session, const std::string&, const std::string&,
                                 const std::string&) {
    if (session != d_.connection.session()) return;  // an ended session's late packet
    ChatState& c = d_.chat;
    // The realm names are worked out again on each chat entry from the server this attempt used.
    c.RealmName = realmOfServer(d_.connection.attempt().server);
    c.War3RealmName = war3RealmName(c.RealmName);
    d_.view.clear();
    d_.queue.chargeCredit(300);  // the first lines after entering chat wait
    c.ChatReady = true;
    d_.scripts.raise("Event_LoggedOn",
                     {c.BotName, d_.connection.attempt().productCode, c.RealmName, c.War3RealmName});
}

void ChatDispatcher::onChatEvent(const ChatEvent& e) {
    if (e.session != d_.connection.session()) return;
    // A name that is nothing but a Diablo II character part ("Char*") names nobody: no roster entry, no line.
    if (e.name.empty() && (e.id == 1 || e.id == 2 || e.id == 9)) return;
    // Ids outside the listed enum values match no case and are dropped without effect.
    switch (static_cast<ChatEventId>(e.id)) {
        case ChatEventId::UserInChannel:
            return userInChannel(e);
        case ChatEventId::UserJoins:
            return userJoins(e);
        case ChatEventId::UserLeaves:
            return userLeaves(e);
        case ChatEventId::WhisperReceived:
            return whisperReceived(e);
        case ChatEventId::UserTalks:
            return userTalks(e);
        case ChatEventId::Broadcast:
            return broadcast(e);
        case ChatEventId::ChannelEntered:
            return channelEntered(e);
        case ChatEventId::FlagsChanged:
            return flagsChanged(e);
        case ChatEventId::WhisperSent:
            return whisperSent(e);
        case ChatEventId::Information:
            return information(e);
        case ChatEventId::Error:
            return serverError(e);
        case ChatEventId::Emote:
            return emote(e);
    }
}

bool ChatDispatcher::guestGated(const std::string& name) const {
    // Flood mode gates everybody; otherwise only users below access 20 are gated, and only when
    // IgnoreGuests is set. Handlers call this after their console lines, so it holds back only
    // what follows.
    if (d_.chat.FloodMode > 0) return true;
    return d_.settings.IgnoreGuests && d_.users.GetAccess(name) < 20;
}

void ChatDispatcher::rejoinIfSoleOp() {
    // Queues "/rejoin" only when the bot is the single operator of its own op or clan channel.
    if (IsSoleOpOfOwnChannel()) d_.queue.QueueLine("/rejoin", 2);
}

// Event 5.
void ChatDispatcher::userTalks(const ChatEvent& e) {
    const std::string& name = e.name;
    const int32_t ping = static_cast<int32_t>(e.ping);
    // A user whose name holds "tamsel@" in any case and who says exactly "Mmm." gets the version
    // whispered back, before any spam check.
    if (toLower(name).find("tamsel@") != std::string::npos && e.text == "Mmm.")
        d_.queue.QueueLine("/w " + name + " " + d_.versionText + " Quarvel (Tamsel Edition)", 4);
    Moderation& m = d_.moderation;
    // SpamDrop ends the event before any check or display. FastTalkCheck runs for everyone,
    // safelisted users included, while the repeat and spam checks skip them.
    if (m.SpamDrop()) return;
    m.FastTalkCheck(name);
    if (!m.IsOnSafelist(name)) {
        m.RepeatCheck(name, e.text);
        m.SpamCheck(name);
    }
    // A flood-filtered line is neither shown nor parsed as a command.
    if (m.floodFiltered(name)) return;
    // The test is exact: flags of 0x02 alone print the name in white, while 0x22 or 0x12 take the
    // silver-and-yellow form.
    if (e.flags == kOps) {
        d_.console.AddChat("<" + name + ">", White, true);
    } else {
        d_.console.AddChat("<", Silver, true);
        d_.console.AddChat(name, Yellow, true);
        d_.console.AddChat(">", Silver, true);
    }
    d_.console.AddChat(d_.commands.maskSecrets(e.text), White);
    // Commands are parsed before the guest gate, so the gate holds back only last-seen and the
    // script event.
    d_.commands.ParseCommand(e.text, name, false);
    if (guestGated(name)) return;
    d_.lastSeen.TouchLastSeen(name);
    d_.scripts.raise("Event_Usertalk", {name, int64_t{e.flags}, e.text, int64_t{ping}});
}

// Event 23.
void ChatDispatcher::emote(const ChatEvent& e) {
    const std::string& name = e.name;
    Moderation& m = d_.moderation;
    // Unlike talk, emotes run the repeat and spam checks for safelisted users too.
    if (m.SpamDrop()) return;
    m.FastTalkCheck(name);
    m.RepeatCheck(name, e.text);
    m.SpamCheck(name);
    // The trimmed text is what the console and the script see.
    const std::string text(trim(e.text));
    if (m.floodFiltered(name)) return;
    // The server shows the bot its own emotes too; its secrets stay hidden there as in its talk.
    const bool own = equalsNoCase(name, d_.chat.BotName);
    d_.console.AddChat("<" + name + " " + (own ? d_.commands.maskOwnLine(text) : text) + ">",
                       e.flags == kOps ? White : Yellow);
    if (guestGated(name)) return;
    d_.lastSeen.TouchLastSeen(name);
    d_.scripts.raise("Event_UserEmote", {name, int64_t{e.flags}, text});
}

// Event 4: every step goes on past a failure of the one before.
void ChatDispatcher::whisperReceived(const ChatEvent& e) {
    const std::string& name = e.name;
    // The password whisper is handled first, even when the spam drop then ends the event.
    step([&] { d_.password.PassWhisper(e.text, name); });
    if (d_.moderation.SpamDrop()) return;
    bool game = false;
    // In command mode 2 the game handler may take the whisper; a taken whisper is not shown,
    // parsed or forwarded.
    step([&] { game = d_.settings.CommandMode == 2 && d_.game.handleWhisper(name, e.text); });
    if (game) return;
    // The channel password whispered to the bot, and a password or key given to a command, are neither
    // shown, logged nor forwarded.
    const std::string shown = !d_.settings.Password.empty() && e.text == d_.settings.Password
                                  ? "********"
                                  : d_.commands.maskSecrets(e.text);
    step([&] {
        d_.console.AddChat("<From " + name + ">", Yellow, true);
        d_.console.AddChat(shown, Silver);
    });
    // Set outside any step, so it is recorded even if the console lines failed.
    d_.channel.LastWhisperer = name;
    // The bot's own whispers come back to it; answering them would talk to itself.
    if (name != d_.chat.BotName) step([&] { d_.commands.ParseCommand(e.text, name, false); });
    // The guest gate comes after command parsing, so it stops only the forward, last-seen and the
    // script event.
    bool gated = false;
    step([&] { gated = guestGated(name); });
    if (gated) return;
    // Never to the bot itself: the forward would come back as a whisper and be forwarded again.
    const std::string& to = d_.settings.ForwardWhisper;
    // The bot test here ignores case, while the command test above compares names exactly.
    if (!to.empty() && !equalsNoCase(name, d_.chat.BotName))
        step([&] { d_.queue.QueueLine("/w " + to + " " + name + ": " + shown, 1); });
    step([&] { d_.lastSeen.TouchLastSeen(name); });
    // The script receives the unmasked text.
    step([&] { d_.scripts.raise("Event_WhisperFromUser", {name, int64_t{e.flags}, e.text}); });
}

// Event 10.
void ChatDispatcher::whisperSent(const ChatEvent& e) {
    d_.console.AddChat("<To " + e.name + ">", Green, true);
    // The bot's own outgoing line is masked as in its emotes.
    d_.console.AddChat(d_.commands.maskOwnLine(e.text), Silver);
    d_.scripts.raise("Event_WhisperToUser", {e.name, int64_t{e.flags}, e.text});
}

// Event 18.
void ChatDispatcher::information(const ChatEvent& e) {
    step([&] { d_.console.AddChat(e.text, Cyan); });
    // Each of the four steps runs even if an earlier one throws; the queue and the ban tracking
    // both read every info line.
    step([&] { d_.queue.onServerInfo(e.text); });
    step([&] { d_.moderation.HandleBanInfo(e.text); });
    step([&] { d_.scripts.raise("Event_ServerInfo", {e.text}); });
}

// Event 6: announcements to the whole server and the message of the day. The text names the sender
// itself; the name field is the sender, or the bot for the message of the day.
void ChatDispatcher::broadcast(const ChatEvent& e) { d_.console.AddChat("Broadcast: " + e.text, Cyan); }

// Event 19.
void ChatDispatcher::serverError(const ChatEvent& e) {
    d_.console.AddChat(e.text, Orange);
    // The queue sees every server error text after it is shown.
    d_.queue.onServerError(e.text);
    d_.scripts.raise("Event_ServerError", {e.text});
}

// Event 1: a user present when the bot enters a channel, the bot included.
void ChatDispatcher::userInChannel(const ChatEvent& e) {
    const std::string& name = e.name;
    const int32_t ping = static_cast<int32_t>(e.ping);
    // The product comes from the statstring. The text passed on as display is the roster's answer,
    // not the parsed description.
    const std::string product = productOfStatstring(e.text);
    const StatstringInfo info = ParseStatstring(e.text);
    const std::string display =
        d_.roster.add(name, ping, info.values.clan, product, e.flags, info.description);
    // Unlike joins, users already present enter the view whether or not ChatWindow is set.
    d_.view.ChannelAdd(name, e.flags, product, display, ping, info.values.tier, info.values.race,
                       info.values.clan);
    // When IPBan is set, a squelched user is IP-banned on sight; flags events do the same with the
    // reason "IP Ban".
    if ((e.flags & kSquelched) && d_.settings.IPBan) d_.moderation.ProtectBan(name, "[IPBanned!]", true);
    const bool self = name == d_.chat.BotName;
    // channelEntered cleared ops, and they return only here or in a flags event for the bot's own
    // name.
    if (self && (e.flags & (kOps | kServerOps))) d_.chat.HaveOps = true;
    if (self) {
        // With no heir yet and ops held, the first non-operator listed so far whose database flags
        // hold D is designated.
        if (DesignateHeir("")) rejoinIfSoleOp();
        d_.scripts.setBotFlags(e.flags);
    }
    d_.lastSeen.TouchLastSeen(name);
    d_.scripts.raise("Event_UserInChannel",
                     {name, int64_t{e.flags}, display, int64_t{ping}, product, e.text});
}

// Event 2.
void ChatDispatcher::userJoins(const ChatEvent& e) {
    const std::string& name = e.name;
    const int32_t ping = static_cast<int32_t>(e.ping);
    Moderation& m = d_.moderation;
    // Pre-screening and bot screening see every join, before the heir check and ScreenJoin decide
    // whether it is dropped.
    m.PreScreenJoin(e.fullName, name);
    m.ScreenBots(name, ping, e.flags);
    // A user the database marks for the heir is designated as he comes in.
    if (d_.users.GetAccess(name) > 0 && d_.users.GetUserFlags(name).find('D') != std::string::npos &&
        DesignateHeir(name))
        rejoinIfSoleOp();
    const ScreenedJoin join = m.ScreenJoin(name, e.flags, ping, e.text);
    // A dropped join still enters the roster, with the raw event text as display, but reaches no
    // view, console, greeting or script.
    if (join.dropped) {
        (void)d_.roster.add(name, ping, "", join.product, e.flags, e.text);
        return;
    }
    const std::string display = d_.roster.add(name, ping, join.clan, join.product, e.flags, join.display);
    if (d_.settings.ChatWindow)
        d_.view.ChannelAdd(name, e.flags, join.product, display, ping, join.tier, join.race, join.clan);
    // Rejoin filtering runs after the roster and view updates, so a filtered user is still listed,
    // just not announced.
    if (m.rejoinFiltered(name)) return;
    if (d_.settings.JoinLeaveMsg) {
        d_.console.AddChat(">> ", Red, true);
        d_.console.AddChat(name, Silver, true);
        d_.console.AddChat(" (" + std::to_string(ping) + "ms)", Silver, true);
        d_.console.AddChat(display + " has joined the channel. ", Red);
    }
    const int access = d_.users.GetAccess(name);
    // The script gets the current join-open state, and its answer replaces it. A false answer ends
    // the event before last-seen, greeting and mail.
    const bool open =
        d_.scripts.raiseUserJoins({name, int64_t{e.flags}, display, e.text, join.product, join.clan,
                                   int64_t{ping}, std::to_string(access), m.IsOnSafelist(name), m.JoinOpen()},
                                  m.JoinOpen());
    m.setJoinOpen(open);
    if (!open) return;
    // Here only access 0 or below counts as a guest, and flood mode is not checked.
    if (access <= 0 && d_.settings.IgnoreGuests) return;
    d_.lastSeen.TouchLastSeen(name);
    // Command mode 0 skips the greeting and the mail notice.
    if (d_.settings.CommandMode == 0) return;
    d_.greeter.GreetUser(name, ping, access);
    // Mail is counted under the lower-case name, and the notice goes out only when at least one
    // message is unread.
    const int unread = d_.mail.CountUnreadMail(toLower(name));
    if (unread > 0)
        d_.queue.QueueLine(
            "/w " + name + " You have *" + std::to_string(unread) + "* new messages.  Type !inbox to read.",
            1);
}

// Event 3.
void ChatDispatcher::userLeaves(const ChatEvent& e) {
    const std::string& name = e.name;
    Moderation& m = d_.moderation;
    // The fast join/leave check, the roster and the password tracking update before RejoinDrop, so
    // a dropped leave still removes the user.
    m.FastJoinLeave(name);
    d_.roster.remove(name);
    d_.password.PassLeave(name);
    if (m.RejoinDrop()) return;
    if (d_.settings.ChatWindow) d_.view.ChannelDel(name);
    // SmartBanPurge runs before flood filtering, so it sees every leave that passes RejoinDrop.
    if (d_.settings.SmartBan) d_.queue.SmartBanPurge(name);
    if (m.floodFiltered(name)) return;
    if (d_.settings.JoinLeaveMsg) {
        d_.console.AddChat(">> ", Red, true);
        d_.console.AddChat(name, Silver, true);
        d_.console.AddChat(" has left the channel. ", Red);
    }
    if (guestGated(name)) return;
    d_.lastSeen.TouchLastSeen(name);
    std::string& heir = d_.channel.DesignatedHeir;
    // When the heir leaves, a replacement is sought among the remaining users; the leaver is
    // already off the roster.
    if (!heir.empty() && name == heir) {
        heir.clear();
        (void)DesignateHeir("");
    }
    // When an operator leaves while an heir is set, the bot may be left as the only operator, and
    // then the rejoin is queued.
    if ((e.flags & kOps) && !heir.empty()) rejoinIfSoleOp();
    d_.scripts.raise("Event_UserLeaves", {name, int64_t{e.flags}});
}

// Event 7: the text is the channel's name.
void ChatDispatcher::channelEntered(const ChatEvent& e) {
    ChatState& c = d_.chat;
    // Everything tied to the old channel is reset. HaveOps stays false until the bot's own user
    // event or a flags change shows 0x02 or 0x08.
    d_.roster.ClearArray();
    d_.channel.DesignatedHeir.clear();
    d_.console.AddChat(">>Joined Channel: " + e.text, Red);
    c.CurrentChannel = e.text;
    c.HaveOps = false;
    d_.view.clear();
    d_.view.setHeading(e.text);
    // JustLoggedOn limits this block to the first channel of a logon: it stores the product,
    // titles the window and reports the connection time.
    if (c.JustLoggedOn) {
        const LogonAttempt& a = d_.connection.attempt();
        d_.channel.Product = a.productCode;
        // Warcraft III products show the Warcraft III realm name in the title; others show the
        // plain realm.
        const std::string realm = a.product->warcraft3 ? c.War3RealmName : c.RealmName;
        d_.desktop.setWindowTitle("Quarvel (Connected) - [" + a.productCode + "]" + c.BotName + "@ " + realm);
        // The elapsed ticks since connecting, e.g. 4250 ms, are shown as "4.25 seconds".
        const int64_t ms = tickDiff(d_.clock.tickCount(), d_.connection.ConnectStartTick());
        d_.console.AddChat("Total connection time: " + secondsText(ms) + " seconds.", White);
        d_.queue.resetCreditTick();
        c.JustLoggedOn = false;
    }
    d_.scripts.raise("Event_ChannelJoin", {e.text});
}

// Event 9: every step goes on past a failure of the one before.
void ChatDispatcher::flagsChanged(const ChatEvent& e) {
    // Only this handler trims the name, so the roster, view and heir comparisons use the trimmed
    // form.
    const std::string name(trim(e.name));
    const int32_t ping = static_cast<int32_t>(e.ping);
    step([&] {
        if ((e.flags & kSquelched) && d_.settings.IPBan) d_.moderation.ProtectBan(name, "IP Ban", true);
    });
    // The product is read outside any step, so a failure here still ends the handler.
    std::string product = productOfStatstring(e.text);
    StatstringInfo info;
    // An empty statstring, or one that fails to parse, leaves the default info, and the display
    // then falls back to its description.
    step([&] {
        if (!e.text.empty()) info = ParseStatstring(e.text);
    });
    std::string display = info.description;
    step([&] {
        // The roster's answer replaces the display only if the add succeeds.
        display = d_.roster.add(name, ping, info.values.clan, product, e.flags, info.description,
                                ChannelList::AddKind::FlagsUpdate);
    });
    step([&] {
        d_.view.ChannelAdd(name, e.flags, product, display, ping, info.values.tier, info.values.race,
                           info.values.clan);
        if (d_.settings.ChatWindow) {
            // Removed and added again so icon, position and tool tip follow the new flags.
            d_.view.ChannelDel(name);
            d_.view.ChannelAdd(name, e.flags, product, display, ping, info.values.tier, info.values.race,
                               info.values.clan);
        }
    });
    const bool self = name == d_.chat.BotName;
    step([&] {
        // The ops line prints on every flags event carrying 0x02, not only on a change. An heir
        // who gains ops stops being the heir.
        if (e.flags & kOps) {
            d_.console.AddChat(">>", Cyan, true);
            d_.console.AddChat(name, Yellow, true);
            d_.console.AddChat(" has acquired ops.", Cyan);
            if (name == d_.channel.DesignatedHeir) d_.channel.DesignatedHeir.clear();
        }
        if (self && (e.flags & (kOps | kServerOps))) d_.chat.HaveOps = true;
    });
    step([&] {
        // When the bot's own flags change, an heir is sought if none is set and ops are held.
        if (self) (void)DesignateHeir("");
    });
    step([&] {
        // With an heir set, the sole-operator rejoin check runs on each flags event.
        if (!d_.channel.DesignatedHeir.empty()) rejoinIfSoleOp();
    });
    step([&] { d_.scripts.raise("Event_FlagUpdate", {name, int64_t{e.flags}, int64_t{ping}, display}); });
}

// Designates only when no heir is set and the bot has ops. A given name is used as is; an empty
// one picks the first roster user without 0x02 whose database flags hold D. Returns false when
// nothing is chosen, and true once the designate and whisper lines are queued.
bool ChatDispatcher::DesignateHeir(const std::string& name) {
    std::string& heir = d_.channel.DesignatedHeir;
    if (!heir.empty() || !d_.chat.HaveOps) return false;
    std::string chosen = name;
    if (chosen.empty()) {
        for (const ChannelUser& u : d_.roster.users()) {
            if (u.Flags & kOps) continue;
            if (d_.users.GetUserFlags(u.Username).find('D') != std::string::npos) {
                chosen = u.Username;
                break;
            }
        }
        if (chosen.empty()) return false;
    }
    heir = chosen;
    d_.queue.QueueLine("/designate " + chosen, 2);
    d_.queue.QueueLine("/w " + chosen + " You have been designated (Flag D)", 1);
    return true;
}

// True only with ops held, a single operator on the roster, and the channel named "op <bot name>",
// or "clan <tag>" while the bot leads the clan. Both are compared in lower case, e.g. bot "Quar"
// in "Op quar".
bool ChatDispatcher::IsSoleOpOfOwnChannel() const {
    if (!d_.chat.HaveOps || !d_.roster.oneOps()) return false;
    const std::string channel = toLower(d_.chat.CurrentChannel);
    if (channel == "op " + toLower(d_.chat.BotName)) return true;
    return d_.clan.amLeader() && channel == "clan " + toLower(d_.clan.clanTag());
}

}  // namespace quarvel
