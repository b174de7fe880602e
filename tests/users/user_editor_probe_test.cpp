// Probes of the user editor's save: a row the save refuses or reads differently must not cost the user
// the entry, flags and rank the table held.
#include <gtest/gtest.h>

#include "users/user_editor.h"

namespace quarvel {
inline void PrintTo(const UserEntry& e, std::ostream* os) {
    *os << "{\"" << e.Name << "\", " << e.Access << ", \"" << e.Flags << "\", \"" << e.Rank << "\"}";
}
}  // namespace quarvel

namespace quarvel::test {
namespace {

UserTable bobTable() {
    UserTable old;
    old.set("Bob", 50, "D", "Chieftan");
    old.set("ann", 20, "C", "Peon");
    return old;
}

const UserEntry* slotNamed(const UserRowsSave& save, std::string_view name) {
    for (const UserEntry& e : save.entries)
        if (e.Name == name) return &e;
    return nullptr;
}

// A name edited into one users.txt cannot hold is refused with a message: the user as stored must stay,
// not vanish with his access, flags and rank.
TEST(UserEditorProbe, ARefusedNameEditKeepsTheUser) {
    const UserTable old = bobTable();
    const UserRowsSave save = slotsFromRows({{"Bo\"b", "50", "Chieftan"}, {"ann", "20", "Peon"}}, old);
    ASSERT_FALSE(save.refused.empty());
    const UserEntry* bob = slotNamed(save, "Bob");
    ASSERT_NE(bob, nullptr) << "Bob (access 50, flags D) was dropped from the table";
    EXPECT_EQ(*bob, (UserEntry{"Bob", 50, "D", "Chieftan"}));
}

// Blanks typed around a name (a slip of the thumb) are stored with the name: the stored user then never
// matches the chat user and his flags are lost. The save trims the rank; the name needs the same.
TEST(UserEditorProbe, BlanksAroundANameAreNotStored) {
    const UserTable old = bobTable();
    const UserRowsSave save = slotsFromRows({{"Bob ", "50", "Chieftan"}, {" ann", "20", "Peon"}}, old);
    EXPECT_EQ(save.entries.at(0), (UserEntry{"Bob", 50, "D", "Chieftan"}));
    EXPECT_EQ(save.entries.at(1), (UserEntry{"ann", 20, "C", "Peon"}));
    // A name of blanks only is no name.
    const UserRowsSave blanks = slotsFromRows({{"   ", "10", ""}}, old);
    EXPECT_TRUE(blanks.entries.at(0).blank()) << "stored a user named '" << blanks.entries.at(0).Name << "'";
}

}  // namespace
}  // namespace quarvel::test
