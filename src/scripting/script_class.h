// "ssc": the bot as its scripts see it. Console output, queued lines, commands, the user database, the
// stored lists and the roster, through the bot's own narrow interfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "channel/channel_list.h"
#include "channel/later_subsystems.h"
#include "channel/line_queue.h"
#include "core/bot_config.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "core/ports/script_engine.h"
#include "moderation/stored_lists.h"
#include "users/user_access.h"
#include "users/user_table.h"

namespace quarvel {

// The object's public data members; they outlive every script load.
struct ScriptClassData {
    uint32_t BotFlags = 0;  // set when the bot itself is seen in the channel
    std::string myChannel;  // for scripts only; the bot never sets it
};

class ScriptClass final : public ScriptObject {
  public:
    struct Deps {
        ScriptClassData& data;
        Console& console;
        LineQueue& queue;
        CommandParser& parser;
        const UserAccess& users;
        const UserTable& userTable;
        const StoredLists& lists;
        const ChannelList& roster;
        const ChatState& chat;
        const BotConfig& config;
        const Clock& clock;
        ScriptEngine& engine;  // eval
    };
    explicit ScriptClass(const Deps& deps);

    [[nodiscard]] std::vector<Member> members() const override;
    ScriptValue call(std::string_view method, const std::vector<ScriptValue>& args) override;
    [[nodiscard]] ScriptValue get(std::string_view property) const override;
    void set(std::string_view property, const ScriptValue& value) override;

  private:
    using Method = std::function<ScriptValue(const std::vector<ScriptValue>&)>;
    Deps d_;
    std::vector<std::pair<std::string, Method>> methods_;
    std::unordered_map<std::string, size_t> byName_;
};

}  // namespace quarvel
