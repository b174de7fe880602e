// The bot's own secrets as the console and the logs may show a line the bot sent: the channel password,
// the account password and the CD-keys read "********".
#pragma once

#include <string>
#include <string_view>

#include "core/bot_config.h"
#include "core/bot_settings.h"

namespace quarvel {

inline constexpr std::string_view kHiddenSecret = "********";

// Every place where a secret stands whole (no letter or digit right before or after it) is replaced.
[[nodiscard]] std::string hideSecrets(std::string_view text, const BotSettings& settings,
                                      const BotConfig& config);

}  // namespace quarvel
