// The on/off commands whose key is written to settings.ini after every use, a mere query included.
#pragma once

#include <string>
#include <string_view>

#include "commands/command_registry.h"
#include "commands/command_texts.h"
#include "core/bot_settings.h"
#include "core/settings.h"

namespace quarvel {

// Where the switch word comes from: the first word, or the whole argument text.
enum class SwitchWord { First, WholeText };

// Answers `label` followed by ToggleOption's suffix; the word is compared as typed.
[[nodiscard]] inline std::string toggleAndSave(BotSettings& settings, Settings& file, std::string_view label,
                                               bool BotSettings::*field, std::string_view word) {
    std::string answer = std::string(label) + ToggleOption(settings.*field, word);
    file.writeSetting(field);
    return answer;
}

inline void attachSavedSwitch(CommandRegistry& registry, std::string_view name, BotSettings& settings,
                              Settings& file, std::string label, bool BotSettings::*field,
                              SwitchWord which = SwitchWord::First) {
    registry.attach(name, [&settings, &file, label = std::move(label), field, which](CommandCall& c) {
        const std::string_view word = which == SwitchWord::First ? c.wordAt(0) : std::string_view(c.args);
        return toggleAndSave(settings, file, label, field, word);
    });
}

}  // namespace quarvel
