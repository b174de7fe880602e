// The user database: who may command the bot and how far, kept in users.txt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot_folder.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "users/safelist_check.h"
#include "users/user_access.h"
#include "users/user_table.h"

namespace quarvel {

class UserDatabase : public UserAccess {
  public:
    UserDatabase(const ChatState& chat, Console& console, const BotFolder& folder,
                 const SafelistCheck& safelist)
        : chat_(chat), console_(console), folder_(folder), safelist_(safelist) {}

    [[nodiscard]] int GetAccess(std::string_view name) const override;
    [[nodiscard]] bool CanModerate(std::string_view speaker, std::string_view target) const override;
    [[nodiscard]] std::string GetUserFlags(std::string_view name) const override;
    [[nodiscard]] std::string GetUserRank(std::string_view name) const override;

    // users.txt cannot hold a double quote in a text field: the answer to give when `value` has one.
    // Commands, the rank system and the editor ask before they change a name, flags or rank.
    [[nodiscard]] static std::optional<std::string> refuseField(std::string_view value);
    // What a command may not store as the named field ("name", "flags", "rank"): a line break or another
    // control byte, or what `refuseField` refuses. Files already holding such bytes still load as they are.
    [[nodiscard]] static std::optional<std::string> refuseTyped(std::string_view field,
                                                                std::string_view value);

    // Adds or updates a user. Refuses (false, nothing changed) an empty name and texts `refuseField`
    // refuses; true when the table holds the values. Callers storing typed text ask `refuseTyped` first.
    bool SetUser(std::string_view name, int16_t access, std::string_view flags, std::string_view rank);
    // The answer texts of the user commands. None of these saves the file.
    std::string RemoveUser(std::string_view name);
    std::string SetUserRank(std::string_view name, std::string_view rank);
    // Stores the flags in upper case.
    std::string SetUserFlags(std::string_view name, std::string_view flags);
    [[nodiscard]] std::string DescribeUser(std::string_view name) const;
    // Answer lines, each one line of its own; the users answer puts "Users: " before the first.
    [[nodiscard]] std::vector<std::string> FindUsers(std::string_view pattern) const;
    [[nodiscard]] std::vector<std::string> ListUsers() const;

    // Start-up, the reload menu items: the table is rebuilt from users.txt, with what was read before a
    // failure kept.
    void LoadUsers();
    // Writes users.txt in one step; false, with one error line, when it could not. When the last load did
    // not take in the whole file, the old file is first copied to users.txt.bak.
    bool SaveUsers(bool quiet = false);
    // Whether a save nobody asked for (autosave, exit) may rewrite users.txt: not while part of the file
    // could not be read, since the rewrite would drop the rest of it.
    [[nodiscard]] bool mayRewriteUnasked() const;

    [[nodiscard]] const UserTable& table() const { return table_; }
    // The user editor's save: these entries become the whole table. Nothing is written until SaveUsers.
    void replaceTable(std::vector<UserEntry> entries) { table_.assign(std::move(entries)); }

  private:
    // Whether anything (a file, a folder, something unreadable) holds the users.txt name.
    [[nodiscard]] bool occupied() const;

    // NotLoaded until the first load: a table never loaded must not replace the file either.
    enum class LoadState { NotLoaded, Whole, NoFile, Broken };

    const ChatState& chat_;
    Console& console_;
    const BotFolder& folder_;
    const SafelistCheck& safelist_;
    UserTable table_;
    LoadState loadState_ = LoadState::NotLoaded;
};

}  // namespace quarvel
