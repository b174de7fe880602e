// "BotVars": a read-only view of settings and profile values under the names scripts written for other
// bots of this kind expect. Every read answers the current value; many names answer fixed values.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bnet/connection_manager.h"
#include "channel/load_mode.h"
#include "core/bot_config.h"
#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/ports/script_engine.h"

namespace quarvel {

class SSCBotVars final : public ScriptObject {
  public:
    struct Deps {
        const BotSettings& settings;
        const BotConfig& config;
        const BotFolder& folder;
        const LoadModeSwitch& loadMode;
        const ConnectionManager& connection;  // the long reconnect wait
        const ChatState& chat;                // the channel the bot is in
    };
    explicit SSCBotVars(const Deps& deps);

    [[nodiscard]] std::vector<Member> members() const override;
    ScriptValue call(std::string_view method, const std::vector<ScriptValue>& args) override;
    [[nodiscard]] ScriptValue get(std::string_view property) const override;

  private:
    Deps d_;
    std::vector<std::pair<std::string, std::function<ScriptValue()>>> properties_;
};

}  // namespace quarvel
