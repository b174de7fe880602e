/*
 * Reads settings.ini over the shared BotSettings, then applies the rules that readSettings leaves
 * to its caller: FontSize falls back to 10 and reaches the windows only when it differs from the
 * shown size, and HideKey 0 to 9 becomes a digit key. Saving rewrites the table's written keys
 * through loadForUpdate. Single keys go straight to the file.
 */
#include "core/settings.h"

#include <cmath>

#include "core/colors.h"
#include "core/settings_file.h"

namespace quarvel {

void Settings::LoadSettings(const std::function<void()>& afterRead) {
    // Neither failure touches the settings or runs afterRead.
    if (!folder_.exists(kSettingsFile)) {
        console_.AddChat("<!!!NO SETTINGS FILE FOUND!!!!>53: File not found", colors::Orange);
        return;
    }
    const auto doc = ini_.load(kSettingsFile);
    if (!doc) {
        console_.AddChat("<!!!NO SETTINGS FILE FOUND!!!!>75: Path/File access error", colors::Orange);
        return;
    }
    // FontSize starts from what the view shows, so an absent key changes nothing.
    const int shownFontSize = console_.viewFontSize();
    s_.FontSize = static_cast<int16_t>(shownFontSize);
    readSettings(*doc, s_);
    if (s_.FontSize < 6) s_.FontSize = 10;
    if (s_.FontSize != shownFontSize) applyFontSize(s_.FontSize);
    // For example, 3 becomes 51, the character code of '3'.
    if (s_.HideKey < 10) s_.HideKey = static_cast<uint8_t>(s_.HideKey + 48);  // 0-9 name the digit keys

    if (afterRead) afterRead();
    console_.AddChat("Bot settings loaded!", colors::Silver);
    // Only ops-only mode needs applying here, and applying it clears the chat view.
    if (!s_.ChatWindow) ApplyChatWindowMode();
}

void Settings::SaveSettings() {
    auto doc = ini_.loadForUpdate(kSettingsFile);
    if (doc) writeSettings(*doc, s_);
    // A document that could not be loaded counts as a failed save, and no write is tried.
    if (!doc || !ini_.save(kSettingsFile, *doc)) {
        console_.AddChat("Error saving settings.ini: Path/File access error #75", colors::Orange);
        return;
    }
    console_.AddChat("Bot settings saved!", colors::Silver);
}

void Settings::writeKey(std::string_view section, std::string_view key, std::string_view value) {
    (void)ini_.WriteIniValue(section, key, value, kSettingsFile);
}

void Settings::writeSetting(SettingField field) {
    // Releasing the hold first makes later saves write this value rather than a held one.
    releaseHold(s_, field);
    if (const auto k = writtenKeyOf(s_, field)) writeKey(k->section, k->key, k->value);
}

void Settings::ApplyChatWindowMode() {
    desktop_.applyChatWindowMode(s_.ChatWindow);
    console_.clearView();
}

void Settings::applyFontSize(int points) {
    console_.setViewFontSize(points);
    desktop_.applyFontSize(points);
}

}  // namespace quarvel
