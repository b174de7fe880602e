// The roster: who is in the current channel, and the names banned there. Fed by the chat events, read by
// the protection features, the commands and the scripts; it switches load mode by the number of users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct BotSettings;
struct ChatState;
class Console;
class LoadModeSwitch;
class RosterChecks;
class RosterView;

struct ChannelUser {
    std::string Username;
    int32_t Ping = 0;
    std::string Clan;
    std::string Product;  // readable code, "STAR"
    uint32_t Flags = 0;
    std::string statstring;  // the display text built from the statstring
    bool operator==(const ChannelUser&) const = default;
};

class ChannelList {
  public:
    // A flags update stores the flags as received, 0 included: a user who lost operator status must stop
    // counting as one. Any other event keeps the stored flags when 0 arrives.
    enum class AddKind { Presence, FlagsUpdate };

    ChannelList(BotSettings& settings, const ChatState& chat, Console& console, LoadModeSwitch& loadMode,
                RosterView& view)
        : settings_(settings), chat_(chat), console_(console), loadMode_(loadMode), view_(view) {}

    // Adds the user or updates the stored entry; answers the stored display text.
    std::string add(std::string_view name, int32_t ping, std::string_view clan, std::string_view product,
                    uint32_t flags, std::string_view displayText, AddKind kind = AddKind::Presence);
    void remove(std::string_view name);
    void ClearArray() { users_.clear(); }
    [[nodiscard]] bool oneOps() const;
    // Every name in roster order, operators as empty texts.
    [[nodiscard]] std::vector<std::string> GetChannelList() const;
    // Names matching the pattern, or the roster positions "%from-to" / "%from"; operators only with AllowOps.
    [[nodiscard]] std::vector<std::string> WildCardChannel(std::string_view wc, bool AllowOps) const;
    // Matching users not yet squelched, the bot excluded; each name is written to the console.
    std::vector<std::string> SquelchWildCard(std::string_view wc);
    // Matching users that are squelched; each name is written to the console.
    std::vector<std::string> UnSquelchWildCard(std::string_view wc);

    void addBanned(std::string_view name);
    void remBanned(std::string_view name);
    [[nodiscard]] bool isBanned(std::string_view name) const;
    std::vector<std::string> WCUnban(std::string_view wc);
    // Slots of the banned list, blanked ones included.
    [[nodiscard]] int16_t GetBanCount() const;
    // "Banned: " lines of five names, CR LF between lines, ending "(" count " users)".
    [[nodiscard]] std::vector<std::string> GetBannedList() const;
    void ClearBanList() { banned_.clear(); }

    // Mode 0 the bot check, 1 the shitlist, 2 the lockdown, for every user present; other modes do nothing.
    void runBanCheck(uint8_t Mode, RosterChecks& checks);
    // Rebuilds the view from the roster (Warcraft III users get the plain icon: tiers are not kept).
    void GUIUpdate();

    [[nodiscard]] const std::vector<ChannelUser>& users() const { return users_; }
    // The entry of a name (case-insensitive), or null.
    [[nodiscard]] const ChannelUser* find(std::string_view name) const;
    [[nodiscard]] const std::string& LastLeftName() const { return lastLeftName_; }

  private:
    std::vector<ChannelUser>::iterator findEntry(std::string_view name);
    [[nodiscard]] std::vector<std::string> matchingNames(std::string_view wc, bool wantSquelched);

    BotSettings& settings_;
    const ChatState& chat_;
    Console& console_;
    LoadModeSwitch& loadMode_;
    RosterView& view_;

    std::vector<ChannelUser> users_;
    std::vector<std::string> banned_;  // lower case; a lifted ban leaves an empty slot
    std::string lastLeftName_;
};

}  // namespace quarvel
