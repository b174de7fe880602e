// The realm a chat server belongs to, from the first six characters of its address.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// "useast", "uswest", "asia", "europe", or empty for a server of no known realm.
[[nodiscard]] std::string realmOfServer(std::string_view server);
// "Azeroth", "Lordaeron", "Kalimdor", "Northrend", or the realm itself.
[[nodiscard]] std::string war3RealmName(std::string_view realm);

}  // namespace quarvel
