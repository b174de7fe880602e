/*
 * Maps a chat server's address to a realm by comparing its first six characters, lowercased, with
 * a fixed prefix table, and maps each of the four realms to its alternate name, passing any other
 * text through.
 */
#include "channel/realm.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace quarvel {
namespace {

// Host names of the four realms and the address blocks their servers answered from.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kRealmPrefixes = {{
    {"useast", "useast"},
    {"63.240", "useast"},
    {"199.10", "useast"},
    {"uswest", "uswest"},
    {"63.241", "uswest"},
    {"12.129", "uswest"},
    {"asia.b", "asia"},
    {"211.23", "asia"},
    {"121.25", "asia"},
    {"europe", "europe"},
    {"213.24", "europe"},
    {"194.24", "europe"},
}};

}  // namespace

std::string realmOfServer(std::string_view server) {
    // A shorter address yields a shorter prefix that matches no six-character entry, and
    // lowercasing lets "UsEast" match like "useast".
    const std::string prefix = toLower(server.substr(0, 6));
    for (const auto& [start, realm] : kRealmPrefixes)
        if (prefix == start) return std::string(realm);
    // Empty signals no known realm; no error is raised.
    return {};
}

std::string war3RealmName(std::string_view realm) {
    if (realm == "useast") return "Azeroth";
    if (realm == "uswest") return "Lordaeron";
    if (realm == "europe") return "Northrend";
    if (realm == "asia") return "Kalimdor";
    // An empty or unknown realm comes back unchanged.
    return std::string(realm);
}

}  // namespace quarvel
