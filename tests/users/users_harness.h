// A user database on fakes: console recorder, a temporary bot folder, a safelist the test fills (and the
// rank system changes).
#pragma once

#include <set>
#include <string>

#include "../core/console_harness.h"
#include "core/chat_state.h"
#include "core/text.h"
#include "fakes/bytes.h"
#include "users/safelist_changes.h"
#include "users/users_file.h"
#include "users/users_module.h"

namespace quarvel {

// Readable failures: long names are cut, bytes shown as in the file.
inline void PrintTo(const UserEntry& e, std::ostream* os) {
    const auto text = [](const std::string& s) {
        return "\"" + test::printableBytes(s.size() > 40 ? s.substr(0, 40) + "..." : s) + "\"";
    };
    *os << "{" << text(e.Name) << ", " << e.Access << ", " << text(e.Flags) << ", " << text(e.Rank) << "}";
}
inline void PrintTo(const FileError& e, std::ostream* os) { *os << e.number << " " << e.description; }

}  // namespace quarvel

namespace quarvel::test {

struct ListedSafelist : SafelistChanges {
    std::set<std::string> names;  // lower case
    bool IsOnSafelist(std::string_view name) const override { return names.count(toLower(name)) > 0; }
    void AddToSafelist(std::string_view name) override { names.insert(toLower(name)); }
    void RemoveFromSafelist(std::string_view name) override { names.erase(toLower(name)); }
};

struct UsersHarness : ConsoleHarness {
    ChatState chat;
    ListedSafelist safelist;
    UsersModule module{chat, console, folder, safelist};
    UserDatabase& db = module.database();

    UsersHarness() { chat.BotName = "Quarvel"; }

    void loadFile(std::string_view bytes) {
        dir.write("users.txt", bytes);
        db.LoadUsers();
    }
    // The console lines written since the last call.
    std::vector<Line> said() {
        std::vector<Line> lines;
        for (Line& l : view.linesWithoutStamps())
            if (!l.empty()) lines.push_back(std::move(l));
        view.lines.clear();
        return lines;
    }
    std::string file() const { return dir.read("users.txt").value_or("<none>"); }
    // The non-blank slots as "slot:name" words, to show where users sit.
    std::string placement() const {
        std::string out;
        const auto& slots = db.table().entries();
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].blank())
                out += (out.empty() ? "" : " ") + std::to_string(i + 1) + ":" + slots[i].Name;
        return out;
    }
};

}  // namespace quarvel::test
