/*
 * Carries out the clan popup items: rank changes and removal through the clan object, refusals to
 * the console, and web profiles opened on the desktop. Rank and removal items first pass member(),
 * which needs a clan object and a named item. Both profile paths meet in openProfile, which builds
 * the address from the ladder host setting and the realm name.
 */
#include "clan/clan_actions.h"

#include "core/colors.h"
#include "core/text.h"

namespace quarvel {

// Each byte is tested alone, so a multi-byte character is escaped byte by byte; a space gives
// "%20".
std::string percentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                           b == '-' || b == '.' || b == '_' || b == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> profileAddress(std::string_view ladderHost, Ladder ladder,
                                          std::string_view gateway, std::string_view name) {
    std::string host(trim(ladderHost));
    const std::string lower = toLower(host);
    const size_t scheme = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
    // Only a web page: the desktop would open any other kind of address with whatever handles it.
    if (scheme == 0 || host.size() == scheme || host.find_first_of(" \"<>\\") != std::string::npos)
        return std::nullopt;
    while (host.ends_with('/')) host.pop_back();
    // A host ending in "/" was trimmed above, so the path joins it with one slash.
    const std::string_view path = ladder == Ladder::ReignOfChaos ? "/war3/ladder/war3-player-profile.aspx"
                                                                 : "/war3/ladder/w3xp-player-profile.aspx";
    return host + std::string(path) + "?Gateway=" + percentEncode(gateway) +
           "&PlayerName=" + percentEncode(name);
}

const ClanListItem* ClanActions::member(size_t index) const {
    // Gives nullptr without a clan object, for an index past the end, or for an item with no name.
    if (!d_.war3 || index >= d_.list.items().size()) return nullptr;
    const ClanListItem& item = d_.list.items()[index];
    return item.name.empty() ? nullptr : &item;
}

void ClanActions::promote(size_t index) {
    const ClanListItem* m = member(index);
    if (!m) return;
    // Grunt goes up to Shaman; any other rank, Peon or unknown, goes up to Grunt.
    if (m->rank == "Chieftan")
        d_.console.AddChat("You can't promote the chieftan!", colors::Orange);
    else if (m->rank == "Shaman")
        d_.console.AddChat("You can't promote a shaman to chieftan.", colors::Orange);
    else if (m->rank == "Grunt")
        d_.war3->WC3ChangeToShaman(m->name);
    else
        d_.war3->WC3ChangeToGrunt(m->name);
}

void ClanActions::demote(size_t index) {
    const ClanListItem* m = member(index);
    if (!m) return;
    // A Shaman drops to Grunt; any other rank, Grunt included, drops to Peon.
    if (m->rank == "Chieftan")
        d_.console.AddChat("You can't demote the chieftan!", colors::Orange);
    else if (m->rank == "Shaman")
        d_.war3->WC3ChangeToGrunt(m->name);
    else
        d_.war3->WC3ChangeToPeon(m->name);
}

void ClanActions::remove(size_t index) {
    if (const ClanListItem* m = member(index)) d_.war3->WC3Remove(m->name);
}

void ClanActions::webProfile(size_t index, Ladder ladder) {
    // Checks only the index, so this works without a clan object.
    if (index < d_.list.items().size()) openProfile(d_.list.items()[index].name, ladder);
}

void ClanActions::invite(const std::string& name) {
    // The invitation is handed to the command parser as a command issued under the bot's own name.
    d_.commands.ParseCommand("/invite " + name, d_.chat.BotName, true);
}

void ClanActions::channelWebProfile(std::string_view name, Ladder ladder) {
    // "Name@Azeroth" becomes "Name"; with no "@", find gives npos and the whole name stays.
    openProfile(name.substr(0, name.find('@')), ladder);
}

void ClanActions::openProfile(std::string_view name, Ladder ladder) {
    const auto address = profileAddress(d_.settings.LadderHost, ladder, d_.chat.War3RealmName, name);
    if (!address) {
        d_.console.AddChat("Web profile not opened: the ladder host must be an http:// or https:// address.",
                           colors::Orange);
        return;
    }
    d_.desktop.openAddress(*address);
}

}  // namespace quarvel
