// Loading and saving settings.ini with their console lines, and the settings' effects on the windows.
#pragma once

#include <functional>

#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "core/ports/desktop.h"
#include "core/settings_file.h"

namespace quarvel {

class Settings {
  public:
    Settings(BotSettings& settings, const BotFolder& folder, const IniFiles& ini, Console& console,
             Desktop& desktop)
        : s_(settings), folder_(folder), ini_(ini), console_(console), desktop_(desktop) {}

    // Reads settings.ini over the current values (a reload keeps what the file lacks). `afterRead` runs the
    // ranks and last-seen side effects, before "Bot settings loaded!".
    void LoadSettings(const std::function<void()>& afterRead = {});
    // Writes the saved keys, leaving every other line of the file as it is.
    void SaveSettings();
    // Writes one key into settings.ini (the profile window's Profile and FontSize).
    void writeKey(std::string_view section, std::string_view key, std::string_view value);
    // Writes the key of one field with its current value, as the commands that save a switch at once do.
    void writeSetting(SettingField field);

    // Chat mode or ops-only mode, from ChatWindow.
    void ApplyChatWindowMode();
    // Font size of the chat view, the user list and the input line.
    void applyFontSize(int points);

  private:
    BotSettings& s_;
    const BotFolder& folder_;
    const IniFiles& ini_;
    Console& console_;
    Desktop& desktop_;
};

}  // namespace quarvel
