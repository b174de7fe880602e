// Connection profiles: profiles/<name>.ini files, loading and validating one into BotConfig, and the rules
// of the profile window (save, add, remove, rename, select) without its widgets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot_config.h"
#include "core/bot_folder.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "core/products.h"
#include "core/settings.h"

namespace quarvel {

// Product codes in the order of the window's option buttons.
inline constexpr const char* kProductCodes[7] = {
    kProducts[0].wire.data(), kProducts[1].wire.data(), kProducts[2].wire.data(), kProducts[3].wire.data(),
    kProducts[4].wire.data(), kProducts[5].wire.data(), kProducts[6].wire.data()};
[[nodiscard]] bool isKnownProduct(std::string_view code);

// What the profile window shows.
struct ProfileFields {
    std::string username, password, cdkey, expkey, home, trigger, server;
    int product = -1;  // index into kProductCodes, -1 when no option is selected
    bool plugYes = false, plugNo = false;
    bool autoconnect = false, usebnls = false;
    std::string fontSize;
    bool operator==(const ProfileFields&) const = default;
};

// The most characters the owner may type into these fields of the profile window.
inline constexpr size_t kUsernameLimit = 15;
inline constexpr size_t kPasswordLimit = 18;
inline constexpr size_t kTriggerLimit = 1;
// A longer value the profile already holds is shown whole and saved back whole: the limit only keeps
// typing from growing a field past it.
[[nodiscard]] inline size_t typingLimit(size_t limit, size_t shownLength) {
    return shownLength > limit ? shownLength : limit;
}

// A profile name may not leave the profiles folder.
[[nodiscard]] bool isSafeProfileName(std::string_view name);
// The name "Add New Profile" uses: the name field, or "New Profile" when it is empty or names the selected
// item; ".ini" removed, "~" appended while the name is taken (ignoring case); ".ini" appended.
[[nodiscard]] std::string newProfileName(std::string_view nameField, std::string_view selected,
                                         const std::vector<std::string>& items);
// The name "Rename Profile" gives the item at `index`.
[[nodiscard]] std::string renamedProfileName(std::string_view nameField, size_t index,
                                             const std::vector<std::string>& items);

class Profiles {
  public:
    Profiles(BotConfig& config, BotSettings& settings, const BotFolder& folder, const IniFiles& ini,
             Console& console, Settings& settingsFile)
        : config_(config),
          s_(settings),
          folder_(folder),
          ini_(ini),
          console_(console),
          settingsFile_(settingsFile) {}

    void LoadConfig(std::string_view name);
    void reloadConfig();
    // The automatic saves (exit, "&Save", the autosave cycle) of the profile in force: only the keys changed
    // in this run are written, every other line stays exactly as it was read. Nothing is written when no
    // profile is loaded or the loaded one failed its checks, and no other profile is ever loaded.
    void saveCurrent();
    // A command's change of one key of the profile in force ("username", "password", "cdkey", "expkey",
    // "home" or "trigger"): BotConfig takes the value and the key is written into the profile's file at
    // once, so a later save keeps it. The profile in force is the one the settings name; while the profile
    // window has another loaded into BotConfig, only the file changes. The running connection keeps what it
    // started with. False, with the save error line, when the file could not be written.
    bool changeKey(std::string_view key, std::string_view value);

    // The profile window's state and buttons.
    struct Window {
        std::vector<std::string> items;
        int selected = -1;
        std::string CurrentProfile;
        ProfileFields fields;
        std::string nameField;
    };
    [[nodiscard]] Window openWindow();
    void Save(const Window& w);
    void fillFields(Window& w) const;
    // Fills the fields from BotConfig when it holds the window's current profile, else blanks them.
    void fillFromLoaded(Window& w) const;
    void select(Window& w, int index);
    void addProfile(Window& w);
    // The owner has already confirmed the question.
    void removeProfile(Window& w);
    void renameProfile(Window& w);
    // "&Save": save, make the profile current and load it.
    void saveAndUse(Window& w);
    // "&Cancel": the profile in force is the one settings.ini names.
    void cancel() { reloadConfig(); }

    // The file a profile name stands for, relative to the bot folder (found without regard to case).
    [[nodiscard]] std::string profilePath(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> listProfiles() const;

  private:
    // The profile in force as it was loaded: the baseline that tells a key changed in this run from one
    // that was not.
    struct Loaded {
        std::string name;
        ProfileFields fields;
        bool valid = false;
    };

    [[nodiscard]] bool refuseUnsafe(std::string_view name) const;
    // The server quota keys: a value that is not a whole number from 0 to its limit is refused with a
    // console line and counts as not set.
    void readQuotaKeys(const IniDocument& doc);
    // `pacing`: credit, quota or auto (the default, also for a value it does not know, with a console line).
    void readPacing(const IniDocument& doc);
    [[nodiscard]] ProfileFields fieldsFromConfig() const;
    // Writes the keys whose value differs from `baseline` (all of them without one). False when the file
    // could not be read or written, or is missing and `mayCreate` is off.
    [[nodiscard]] bool writeProfile(const std::string& name, const ProfileFields& fields,
                                    const ProfileFields* baseline, bool mayCreate) const;
    void takeIntoConfig(const ProfileFields& fields);
    [[nodiscard]] const ProfileFields* baselineFor(std::string_view name) const;
    void reportSaveError(std::string_view name) const;

    BotConfig& config_;
    BotSettings& s_;
    const BotFolder& folder_;
    const IniFiles& ini_;
    Console& console_;
    Settings& settingsFile_;
    std::optional<Loaded> loaded_;
};

}  // namespace quarvel
