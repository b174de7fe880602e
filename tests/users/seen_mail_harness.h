// The last-seen list and the mail box on fakes, beside a user database the test fills.
#pragma once

#include <string>
#include <vector>

#include "users/last_seen.h"
#include "users/mail_store.h"
#include "users_harness.h"

namespace quarvel {
inline void PrintTo(const LastSeenEntry& e, std::ostream* os) {
    *os << "{" << test::printableBytes(e.Name) << ", " << test::printableBytes(e.Seen) << "}";
}
}  // namespace quarvel

namespace quarvel::test {

struct SeenHarness : UsersHarness {
    LastSeenList list{{settings, chat, db, clock, console, folder}};

    // `n` users of the given access, named user01, user02...
    void addUsers(int n, int16_t access) {
        for (int i = 1; i <= n; ++i) db.SetUser(userName(i), access, "", "");
    }
    static std::string userName(int i) { return (i < 10 ? "user0" : "user") + std::to_string(i); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const LastSeenEntry& e : list.entries()) out.push_back(e.Name);
        return out;
    }
    std::string seenFile() const { return dir.read("lastseen.txt").value_or("<none>"); }
};

struct MailHarness : UsersHarness {
    MailStore mail{clock, console, folder};

    std::string box() const { return dir.read("mail.dat").value_or("<none>"); }
};

}  // namespace quarvel::test
