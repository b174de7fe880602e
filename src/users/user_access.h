// What the other subsystems read of the user database: every access decision goes through here.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

class UserAccess {
  public:
    virtual ~UserAccess() = default;
    // 999 for the bot's own name, the stored level for a listed name, 0 for anyone else.
    [[nodiscard]] virtual int GetAccess(std::string_view name) const = 0;
    // Whether `speaker` may act on `target` (kick, ban, squelch...).
    [[nodiscard]] virtual bool CanModerate(std::string_view speaker, std::string_view target) const = 0;
    // Empty for names not in the table.
    [[nodiscard]] virtual std::string GetUserFlags(std::string_view name) const = 0;
    [[nodiscard]] virtual std::string GetUserRank(std::string_view name) const = 0;
};

}  // namespace quarvel
