// The users module: the user database in the bot's lifecycle (start-up and reload, the saves).
#pragma once

#include "core/module.h"
#include "users/user_database.h"

namespace quarvel {

class UsersModule final : public Module {
  public:
    UsersModule(const ChatState& chat, Console& console, const BotFolder& folder,
                const SafelistCheck& safelist)
        : database_(chat, console, folder, safelist) {}

    void load() override;
    void save(const SaveMode& mode) override;

    // For the subsystems that only read access levels.
    [[nodiscard]] const UserAccess& access() const { return database_; }
    // For the commands, the rank system and the editor, which change users and save.
    [[nodiscard]] UserDatabase& database() { return database_; }
    [[nodiscard]] const UserDatabase& database() const { return database_; }

  private:
    UserDatabase database_;
};

}  // namespace quarvel
