// settings.ini: the key table that reading and writing both walk, and the conversions of each type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bot_settings.h"
#include "core/ini_file.h"

namespace quarvel {

inline constexpr std::string_view kSettingsFile = "settings.ini";

// One field of BotSettings, to name its key without spelling it again.
using SettingField = std::variant<bool BotSettings::*, uint8_t BotSettings::*, int16_t BotSettings::*,
                                  int32_t BotSettings::*, std::string BotSettings::*>;

struct SettingKey {
    std::string_view section;
    std::string_view key;
    std::string value;  // as settings.ini holds it
};

// The key that saves `field`, with the field's value in `settings`; nullopt for a field the bot only reads.
[[nodiscard]] std::optional<SettingKey> writtenKeyOf(const BotSettings& settings, SettingField field);

// A change of `field` in memory only, for the run (not the owner's choice): saves keep writing the value
// the field has now, until the owner sets the field himself or the settings are read again.
void overrideForRun(BotSettings& settings, SettingField field);
// The owner set `field` himself (a command, a window): saves write its value again.
void releaseHold(BotSettings& settings, SettingField field);

// The owner saved `settings` himself (a window), starting from `before`: the holds of the keys he changed
// are released, those he left as they were stay.
void releaseChangedHolds(BotSettings& settings, const BotSettings& before);

// Resets every field to its default.
void InitDefaults(BotSettings& settings);

// Reads every key of the table into `settings`. A missing or empty key keeps the field's value (IdleMsg and
// GreetMsg are emptied when missing); a value that does not convert keeps it too. FontSize and HideKey are
// stored as read; the caller applies their rules.
void readSettings(const IniDocument& doc, BotSettings& settings);
// Writes the keys the bot saves, in its fixed order, into `doc`; other lines stay as they are.
void writeSettings(IniDocument& doc, const BotSettings& settings);

// Section and key of every key the bot writes, in writing order (for tests and the options window).
[[nodiscard]] std::vector<std::pair<std::string_view, std::string_view>> writtenSettingsKeys();

}  // namespace quarvel
