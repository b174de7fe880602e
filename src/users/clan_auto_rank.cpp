#include "users/clan_auto_rank.h"

#include <array>
#include <unordered_set>

#include "core/colors.h"
#include "core/text.h"

namespace quarvel {
namespace {

// How the messages name each clan rank.
constexpr std::array<std::string_view, kClanRankCount> kLabels{"Peon(7 days)", "Peon", "Grunt", "Shaman",
                                                               "Chieftan"};

std::string labelOf(ClanRank rank) { return std::string(kLabels[static_cast<size_t>(rank)]); }

// Without the rank system each clan rank has a fixed access and rank text.
struct FixedLevel {
    int16_t access;
    std::string_view rank;
};
constexpr std::array<FixedLevel, kClanRankCount> kFixedLevels{{
    {20, "Peon(Probation Period)"},
    {20, "Peon"},
    {40, "Grunt"},
    {80, "Shaman"},
    {100, "Chieftan"},
}};

// Whether a clan-managed entry already fits the member's clan rank, without the rank system.
bool fitsFixedLevel(ClanRank rank, int a, const std::string& k) {
    switch (rank) {
        case ClanRank::Probation:
            return a < 21 && k == "Peon(Probation Period)";
        case ClanRank::Peon:
            return a == 20 && k == "Peon";
        case ClanRank::Grunt:
            return a >= 40 && a <= 60 && (k == "Grunt" || k == "Raider");
        case ClanRank::Shaman:
            return a >= 80 && a <= 100 && k == "Shaman";
        case ClanRank::Chieftan:
            return a > 99 && k == "Chieftan";
    }
    return false;
}

// The table ranks standing for the five clan ranks; an empty entry where the map names no rank.
struct ClanRanks {
    std::array<RankEntry, kClanRankCount> of;
    [[nodiscard]] const RankEntry& operator[](ClanRank r) const { return of[static_cast<size_t>(r)]; }
};

ClanRanks clanRanks(const RankTable& table, const ClanRankMap& map) {
    ClanRanks out;
    for (size_t i = 0; i < kClanRankCount; ++i) {
        const std::string& name = map.names[i];
        if (name.empty()) continue;
        if (const auto at = table.firstNamed(name)) out.of[i] = table.ranks[*at];
    }
    return out;
}

// Whether a clan-managed entry already fits the member's clan rank, with the rank system: the rank's own
// access, or an access between its neighbours, unless the entry holds a neighbour's rank name. The clan's
// rank text is compared with rank names too.
bool fitsTableRank(ClanRank rank, const ClanRanks& r, int a, const std::string& k) {
    const RankEntry& P = r[ClanRank::Probation];
    const RankEntry& Pe = r[ClanRank::Peon];
    const RankEntry& G = r[ClanRank::Grunt];
    const RankEntry& S = r[ClanRank::Shaman];
    const RankEntry& Ch = r[ClanRank::Chieftan];
    const std::string_view R = clanRankText(rank);
    switch (rank) {
        case ClanRank::Probation:
            return (a < Pe.Access || a == P.Access) && k != Pe.Name;
        case ClanRank::Peon:
            return P.Name != R && ((a > P.Access && a < G.Access) || a == Pe.Access) && k != G.Name;
        case ClanRank::Grunt:
            return S.Name != R && ((a > Pe.Access && a < S.Access) || a == G.Access) && k != Pe.Name;
        case ClanRank::Shaman:
            return Ch.Name != R && ((a > G.Access && a < Ch.Access) || a == S.Access) && k != G.Name;
        case ClanRank::Chieftan:
            return (a > S.Access || a == Ch.Access) && k != S.Name;
    }
    return true;
}

}  // namespace

void ClanAutoRank::syncMemberList(const std::vector<ClanMember>& members) {
    if (!s_.AutoClanRank) return;
    std::vector<std::string> names;
    names.reserve(members.size());
    for (const ClanMember& m : members) {
        SyncClanMember(m.name, m.rank);
        names.push_back(m.name);
    }
    PruneClanMembers(names);
}

void ClanAutoRank::SyncClanMember(std::string_view member, int clanRank) {
    if (const auto rank = clanRankFromNumber(clanRank)) sync(member, *rank);
}

void ClanAutoRank::SyncClanMember(std::string_view member, std::string_view clanRankText) {
    if (const auto rank = clanRankFromText(clanRankText)) sync(member, *rank);
}

void ClanAutoRank::sync(std::string_view member, ClanRank rank) {
    // users.txt could not store such a name, nor said again without harm.
    if (member.empty() || UserDatabase::refuseTyped("name", member)) return;
    const UserEntry* entry = users_.table().find(member);
    if (entry) {
        if (!s_.ClanRankChange || !clanManaged(*entry)) return;
    }
    if (s_.RanksFile)
        syncWithRanks(member, rank, entry);
    else
        syncWithoutRanks(member, rank, entry);
}

void ClanAutoRank::syncWithRanks(std::string_view member, ClanRank rank, const UserEntry* entry) {
    const ClanRanks ranks = clanRanks(ranks_.table(), ranks_.clanRankMap());
    const RankEntry& target = ranks[rank];
    // No rank of the table stands for this clan rank (a missing map line or ranks.txt): its members are
    // not managed, rather than set to access 0 without flags.
    if (target.Name.empty()) return;
    const std::string label = labelOf(rank);
    if (!entry) {
        ranks_.applyRankUnasked(member, target.Access, target.Name);
        say(">>[Clan] Added (" + std::string(member) + ") to Bot - " + label + " Rank[" +
            ranks_.clanRankMap()[rank] + "]");
        return;
    }
    if (fitsTableRank(rank, ranks, entry->Access, entry->Rank)) return;
    const std::string name = entry->Name;
    users_.SetUser(name, target.Access, target.UserFlags, target.Name);
    // SetUser keeps the old rank for the word "Default"; the clan's rank replaces it.
    if (target.Name == "Default") (void)users_.SetUserRank(name, target.Name);
    say(">>[Clan] Updated " + std::string(member) + " to " + label + " Rank[" + target.Name + "]");
}

void ClanAutoRank::syncWithoutRanks(std::string_view member, ClanRank rank, const UserEntry* entry) {
    const FixedLevel& level = kFixedLevels[static_cast<size_t>(rank)];
    const std::string label = labelOf(rank);
    if (!entry) {
        users_.SetUser(member, level.access, "C", level.rank);
        say(">>[Clan] Added (" + std::string(member) + ") to Bot - " + label + " Access");
        return;
    }
    if (fitsFixedLevel(rank, entry->Access, entry->Rank)) return;
    users_.SetUser(entry->Name, level.access, std::string(entry->Flags), level.rank);
    say(">>[Clan] Updated " + std::string(member) + " to " + label + " Access");
}

void ClanAutoRank::PruneClanMembers(const std::vector<std::string>& members) {
    // The caller skips an empty list; an empty list here would remove every clan entry.
    if (members.empty()) return;
    std::unordered_set<std::string> listed;
    for (const std::string& m : members) listed.insert(toLower(m));
    std::vector<std::string> gone;
    for (const UserEntry& e : users_.table().entries())
        if (!e.blank() && clanManaged(e) && listed.count(toLower(e.Name)) == 0) gone.push_back(e.Name);
    for (const std::string& name : gone) {
        say(">>[Clan] [" + name + "] removed from Bot - No Longer In Clan");
        (void)users_.RemoveUser(name);
    }
}

bool ClanAutoRank::clanManaged(const UserEntry& entry) const {
    // An "@realm" name is a user of another realm the owner added by hand, never a clan member.
    return entry.Flags.find('C') != std::string::npos && entry.Name.find('@') == std::string::npos;
}

void ClanAutoRank::say(const std::string& text) {
    if (s_.DisClan) console_.AddChat(text, colors::Cyan);
}

}  // namespace quarvel
