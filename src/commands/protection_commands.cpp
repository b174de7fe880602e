/*
 * Registers the protection commands, each handler holding its own copy of ProtectionCommandDeps,
 * whose references all point at the same settings, guards and roster. The saved switches, botban
 * and repeatban write their key to the settings file on every use, while flood mode, lockdown, the
 * level settings, the level message and the password commands change only what is held in memory.
 * Flood mode, lockdown and efp all act on the FloodGuard, so any of them can turn full lockdown on
 * or off, and status reads back what they left behind.
 */
#include "commands/protection_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "commands/command_texts.h"
#include "commands/saved_switch.h"
#include "core/settings_file.h"
#include "core/stored_text.h"
#include "core/text.h"

namespace quarvel {
namespace {

// Default bound on both sides: every int64_t but the lowest fits.
constexpr int64_t kAnyNumber = std::numeric_limits<int64_t>::max();

// The first word read as a whole number; `fallback` when it does not start with one or does not fit.
int64_t wordNumber(const CommandCall& c, int64_t fallback, int64_t min = -kAnyNumber,
                   int64_t max = kAnyNumber) {
    // leadingNumber gives nothing when the word starts with no number or falls outside [min, max],
    // and both cases take the fallback, so a missing word reads as the fallback.
    return leadingNumber(c.wordAt(0), min, max).value_or(fallback);
}

// Maps the lowercased first word to a level from 0 to 2 kept in ChatState; 3 and efp are level 2
// with full lockdown. Example: "floodmode efp" answers "FloodProtection turned to: 2.
// (FloodProtection Maximum) {Full Lockdown Enabled}".
CommandResult floodMode(const ProtectionCommandDeps& d, CommandCall& c) {
    // Only the words that ask for it keep the full lockdown on.
    d.flood.setFullLockdown(false);
    const std::string word = toLower(c.wordAt(0));
    BotSettings& s = d.settings;
    int mode;
    if (word == "0" || word == "off") {
        mode = 0;
        // Only the off words empty the outgoing queue; the other modes leave it as it is.
        d.dropQueuedLines();
    } else if (word == "1" || word == "on" || word.empty()) {
        mode = 1;
    } else if (word == "2") {
        mode = 2;
    } else if (word == "3" || word == "efp") {
        mode = 2;
        d.flood.setFullLockdown(true);
    } else if (word == "own") {
        // Everything on for the duration of an attack; none of it is saved.
        mode = 2;
        d.flood.setFullLockdown(true);
        // Each field goes through overrideForRun before the assignments below change it.
        for (const SettingField field :
             {SettingField{&BotSettings::SpamBan}, SettingField{&BotSettings::RejoinBan},
              SettingField{&BotSettings::MassLoadBan}, SettingField{&BotSettings::FastTalkBan},
              SettingField{&BotSettings::IPBan}, SettingField{&BotSettings::IgnoreGuests},
              SettingField{&BotSettings::BotBan}, SettingField{&BotSettings::RepeatBan},
              SettingField{&BotSettings::VBScripting}})
            overrideForRun(s, field);
        s.SpamBan = s.RejoinBan = s.MassLoadBan = s.FastTalkBan = s.IPBan = s.IgnoreGuests = s.BotBan = true;
        // Mode 2 raises this to 2 further down, so own ends with RepeatBan at 2.
        s.RepeatBan = 1;
        s.VBScripting = false;
    } else {
        return kNotTaken;
    }
    d.chat.FloodMode = mode;
    std::string answer = "FloodProtection turned to: " + std::to_string(mode) + ". ";
    if (mode == 1) answer += "(FloodProtection Elevated)";
    // Every mode above 1 sets RepeatBan to 2 in memory only; unlike the repeatban command, nothing
    // is written to the file here.
    if (mode > 1) {
        answer += "(FloodProtection Maximum)";
        s.RepeatBan = 2;
    }
    if (d.flood.FullLockdown()) answer += " {Full Lockdown Enabled}";
    if (mode == 0) answer += "(FloodProtection Off)";
    return answer;
}

// A number above 1 is the level as typed. 0 or off gives 0. full needs access 100 and only sets
// full lockdown. Any other word, 1 included, or no word gives 20.
CommandResult lockdown(const ProtectionCommandDeps& d, CommandCall& c) {
    const std::string word = toLower(c.wordAt(0));
    int64_t level;
    const int64_t number = wordNumber(c, 0);
    if (number < 0) return kSilent;  // no level below the lowest access
    if (number > 1) {
        level = number;
    } else if (word == "0" || word == "off") {
        level = 0;
    } else if (word == "full") {
        if (c.access < 100) return kSilent;
        d.flood.setFullLockdown(true);
        return "Full lockdown enabled (EFP)";
    } else {
        level = 20;  // "on", "1", nothing
    }
    const int access = c.access;
    // The new level must be below the speaker's access, and the speaker must reach the level now
    // in force. Example: a speaker with 50 cannot change a lockdown of 60, not even to turn it
    // off.
    if (level >= access || access < d.flood.LockdownLevel()) return "You do not have enough access for that.";
    // A speaker with 95 may set 60 but not 61; above 20 already needs 90.
    if ((level > 20 && access < 90) || (level > 60 && access < 100))
        return "Not enough access to enable lockdown that high.";
    // Below the speaker's access, which is at most the console's 1000: it fits.
    d.flood.setLockdownLevel(static_cast<int16_t>(level));
    // Turning lockdown off also ends full lockdown.
    if (level == 0) {
        d.flood.setFullLockdown(false);
        return "Channel lockdown disabled";
    }
    // Applies the roster checks to everyone already present, with the new level already set.
    d.roster.runBanCheck(2, d.checks);
    return "Channel lockdown enabled; required access: " + std::to_string(level);
}

// The word is compared as typed, so "OFF" is not understood. Any other word, or none, only reports
// the value held, and the key is still written below.
CommandResult repeatBan(const ProtectionCommandDeps& d, CommandCall& c) {
    const std::string_view word = c.wordAt(0);
    int16_t& value = d.settings.RepeatBan;
    std::string answer;
    if (word == "off" || word == "0") {
        value = 0;
        answer = "RepeatBan disabled.";
    } else if (word == "on" || word == "1") {
        value = 1;
        answer = "RepeatBan enabled.";
    } else if (word == "mimic" || word == "2") {
        value = 2;
        answer = "MimicBan enabled.";
    } else {
        answer = value == 0   ? "RepeatBan is disabled."
                 : value == 1 ? "RepeatBan is enabled."
                              : "MimicBan is enabled.";
    }
    d.settingsFile.writeSetting(&BotSettings::RepeatBan);
    return answer;
}

CommandResult statusText(const ProtectionCommandDeps& d) {
    const BotSettings& s = d.settings;
    const auto b = [](bool v) { return std::string(booleanText(v)); };
    return CommandResult::fromLines(
        {"OPS:>>   FloodMode: " + std::to_string(d.chat.FloodMode) + ";  SpamBan: " + b(s.SpamBan) +
             ";  RejoinBan: " + b(s.RejoinBan) + ";  MassLoadBan: " + b(s.MassLoadBan),
         "OPS:>>  RepeatBan: " + std::to_string(s.RepeatBan) + ";  FastTalkBan: " + b(s.FastTalkBan) +
             ";  IgnoreGuests: " + b(s.IgnoreGuests) + ";  SmartBan: " + b(s.SmartBan) +
             ";  IPBan: " + b(s.IPBan) + ";  BotBan: " + b(s.BotBan),
         "OPS:>>  EFP: " + std::string(d.flood.FullLockdown() ? "1" : "0") + ";  Lockdown Access: " +
             std::to_string(d.flood.LockdownLevel()) + "; LoadMode: " + b(d.loadMode.LoadMode()) +
             " (Upper): " + std::to_string(s.LoadUpper) + " (Lower): " + std::to_string(s.LoadLower)});
}

// Every value above 2 is reported as Open Sesame mode.
std::string passModeText(uint8_t mode) {
    switch (mode) {
        case 0:
            return "Pass Protection Disabled";
        case 1:
            return "Pass Protection Enabled";
        case 2:
            return "Pass Protection Enabled (Pass Before Channel Join)";
        default:
            return "Pass Protection Enabled (Open Sesame Mode)";
    }
}

// Any word other than status and those above, or no word, turns mode 0 into 1 and leaves any other
// mode as it is. Example: "passprotect x" while mode 2 is in force answers mode 2.
CommandResult passProtect(const ProtectionCommandDeps& d, CommandCall& c) {
    const std::string word = toLower(c.wordAt(0));
    PasswordGuard& p = d.password;
    // The guard makes the clan channel private or public again as the mode enters or leaves 3.
    if (word == "0" || word == "off")
        p.setPassMode(0);
    else if (word == "1" || word == "on")
        p.setPassMode(1);
    else if (word == "2" || word == "full")
        p.setPassMode(2);
    else if (word == "3" || word == "clan" || word == "cp")
        p.setPassMode(3);
    else if (word != "status" && p.PassMode() == 0)
        p.setPassMode(1);
    return passModeText(p.PassMode());
}

// The password is kept in memory only; nothing is written to the file here.
CommandResult chanPass(const ProtectionCommandDeps& d, CommandCall& c) {
    c.forceWhisper = true;
    const std::string_view word = c.wordAt(0);
    if (word.empty()) return "You must choose a password to change to!";
    if (auto refusal = refuseStoredText("channel password", word)) return *refusal;
    d.settings.Password = std::string(word);
    // The answer is echoed to the console and the log as the server confirms the whisper.
    return "Channel Password set to \"********\"";
}

CommandResult passDelay(const ProtectionCommandDeps& d, CommandCall& c) {
    // The delay is held in a byte: a value that does not fit leaves the one in force.
    const int64_t seconds = wordNumber(c, 0);
    // A missing word, a non-numeric word, zero or a negative number also keeps the current delay.
    if (seconds > 0 && seconds <= 255) d.settings.PassDelay = static_cast<uint8_t>(seconds);
    return "Password delay set to [" + std::to_string(d.settings.PassDelay) + "] seconds";
}

CommandResult openChannel(const ProtectionCommandDeps& d, CommandCall& c) {
    int64_t seconds = wordNumber(c, 0);
    if (seconds <= 0) seconds = d.settings.PassDelay;
    // The countdown is a byte: a longer time is cut to what it can count, never left without a countdown.
    d.password.openChannel(static_cast<uint8_t>(std::min<int64_t>(seconds, 255)));
    // The answer reads the countdown back from the guard, not the number typed.
    return "Channel opened for [" + std::to_string(d.password.OpenCountdown()) + "] seconds";
}

// A name without * is authorized as typed, whether or not that user is present. With *, each name
// WildCardChannel returns is authorized, and a pattern that matches nobody answers "Authorized: "
// alone.
CommandResult authorize(const ProtectionCommandDeps& d, CommandCall& c) {
    const std::string name(c.wordAt(0));
    if (name.empty()) return kNotTaken;
    if (name.find('*') == std::string::npos) {
        d.password.AuthorizeUser(name);
        return "[" + name + "] Authorized for Channel Entry";
    }
    std::string answer = "Authorized: ";
    for (const std::string& match : d.roster.WildCardChannel(name, true)) {
        d.password.AuthorizeUser(match);
        answer += match + " ";
    }
    return answer;
}

// A missing word, or a number outside int16_t, sets the field to 0: "levelban 40000" answers
// "Level-Ban Set to(0)". Nothing is written to the file.
CommandResult levelSetting(int16_t& field, const char* label, CommandCall& c) {
    field = static_cast<int16_t>(
        wordNumber(c, 0, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    return std::string(label) + std::to_string(field) + ")";
}

}  // namespace

// bind copies the deps into each handler, and because they hold references, every handler acts on
// the same objects.
void registerProtectionCommands(CommandRegistry& r, const ProtectionCommandDeps& d) {
    BotSettings& s = d.settings;
    Settings& file = d.settingsFile;
    const auto bind = [&r, d](std::string_view name,
                              CommandResult (*handler)(const ProtectionCommandDeps&, CommandCall&)) {
        r.attach(name, [d, handler](CommandCall& c) { return handler(d, c); });
    };

    attachSavedSwitch(r, "ignoreguests", s, file, "IgnoreGuests", &BotSettings::IgnoreGuests);
    attachSavedSwitch(r, "ipbans", s, file, "IPBanning", &BotSettings::IPBan);
    attachSavedSwitch(r, "spamban", s, file, "SpamBan", &BotSettings::SpamBan);
    attachSavedSwitch(r, "fasttalk", s, file, "FastTalk (JoinTalk) Ban", &BotSettings::FastTalkBan);
    attachSavedSwitch(r, "rejoinban", s, file, "Fast Rejoin Ban", &BotSettings::RejoinBan);
    attachSavedSwitch(r, "massload", s, file, "MassLoad Ban", &BotSettings::MassLoadBan);
    attachSavedSwitch(r, "smartban", s, file, "SmartBan", &BotSettings::SmartBan);
    r.attach("botban", [d](CommandCall& c) {
        std::string answer =
            toggleAndSave(d.settings, d.settingsFile, "BotBan", &BotSettings::BotBan, c.wordAt(0));
        // Runs after the toggle and save, a mere query included, whenever BotBan is left on.
        if (d.settings.BotBan) d.roster.runBanCheck(0, d.checks);
        return answer;
    });
    bind("repeatban", repeatBan);

    bind("floodmode", floodMode);
    // The lowercased word toggles full lockdown; unlike the saved switches, nothing is written to
    // the file.
    r.attach("efp", [d](CommandCall& c) {
        bool on = d.flood.FullLockdown();
        std::string answer = "Full lockdown" + ToggleOption(on, toLower(c.wordAt(0)));
        d.flood.setFullLockdown(on);
        return answer;
    });
    bind("lockdown", lockdown);
    r.attach("levelkick",
             [d](CommandCall& c) { return levelSetting(d.settings.LevelKick, "Level-Kick Set to(", c); });
    r.attach("levelban",
             [d](CommandCall& c) { return levelSetting(d.settings.LevelBan, "Level-Ban Set to(", c); });
    // The whole argument text is kept as typed, and only an empty one is not taken.
    r.attach("levelmessage", [d](CommandCall& c) -> CommandResult {
        if (c.args.empty()) return kNotTaken;
        if (auto refusal = refuseStoredText("level message", c.args)) return *refusal;
        d.settings.LevelMessage = c.args;
        return "LevelBan Message: \"" + c.args + "\"";
    });
    r.attach("status", [d](CommandCall&) { return statusText(d); });

    bind("passprotect", passProtect);
    bind("chanpass", chanPass);
    r.attach("getpass", [d](CommandCall& c) {
        c.forceWhisper = true;
        return "Current Password: [" + d.settings.Password + "]";
    });
    bind("passdelay", passDelay);
    bind("open", openChannel);
    bind("auth", authorize);
    r.attach("resetauth", [d](CommandCall&) {
        d.password.resetAuthorized();
        return CommandResult("Pass Authorization List Cleared");
    });
}

}  // namespace quarvel
