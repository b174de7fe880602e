#include "core/realm_servers.h"

namespace quarvel {
namespace {

// The host names begin as the realm names the bot recognises in a server name.
struct Realm {
    const char* host;
    const char* network;  // the first three parts of every address
    int first;            // last part of the first address
    int count;
};

const Realm kRealms[] = {
    {"useast.quarvel.net", "192.0.2.", 10, 12},
    {"uswest.quarvel.net", "198.51.100.", 10, 12},
    {"asia.bnet.quarvel.net", "203.0.113.", 10, 4},
    {"europe.quarvel.net", "203.0.113.", 50, 13},
};

}  // namespace

std::vector<std::string> realmServerItems() {
    std::vector<std::string> items;
    for (const Realm& realm : kRealms) {
        if (!items.empty()) items.emplace_back();
        items.emplace_back(realm.host);
        for (int i = 0; i < realm.count; ++i)
            items.push_back(realm.network + std::to_string(realm.first + i));
    }
    return items;
}

}  // namespace quarvel
