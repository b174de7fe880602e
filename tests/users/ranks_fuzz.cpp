// libFuzzer target: arbitrary ranks.txt contents through the real loader, the rank table display and the
// ranks answer. Then each rank read (the first eight) is given to a user, who is promoted and demoted; every
// change saves users.txt, which must read back as the users the bot holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "users/ranks.h"
#include "users_harness.h"

namespace {

std::vector<quarvel::UserEntry> users(const quarvel::UserDatabase& db) {
    std::vector<quarvel::UserEntry> held;
    for (const quarvel::UserEntry& e : db.table().entries())
        if (!e.blank()) held.push_back(e);
    return held;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarvel;
    test::UsersHarness h;
    h.loadFile("\"Bob\",10,\"\",\"Default\"\r\n\"Ann\",50,\"O\",\"\"\r\n");
    Ranks ranks(h.console, h.folder, h.db, h.safelist);
    h.dir.write("ranks.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    ranks.LoadRanks();
    ranks.ShowRankTable();
    (void)ranks.RankList();
    const RanksFileContents read = readRanksFile(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < read.table.ranks.size() && i < 8; ++i) {
        (void)ranks.ApplyRank("Bob " + read.table.ranks[i].Name, "Quarvel", true);
        (void)ranks.PromoteUser("Bob", "Ann", false);
        (void)ranks.DemoteUser("Bob", "Quarvel", true);
        const std::vector<UserEntry> held = users(h.db);
        h.db.LoadUsers();
        if (users(h.db) != held) std::abort();
    }
    return 0;
}
