/*
 * Registers the settings commands, each handler holding its own copy of SettingCommandDeps and so
 * acting on the same settings, file, load mode switch and greeter. whispercmds, idletime, clansafe
 * (unless it refuses the tag) and the saved switches write their key to the file. opsmode,
 * forwardwhisper and the flags that setidle and setgreet turn on change only memory. Greet and
 * idle templates pass through safeTemplate before the greeter keeps them.
 */
#include "commands/setting_commands.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "commands/command_texts.h"
#include "commands/saved_switch.h"
#include "core/ini_file.h"
#include "core/stored_text.h"
#include "core/text.h"

namespace quarvel {
namespace {

// From this access up, a chat speaker's templates are kept exactly as typed.
constexpr int kFullAccess = 100;

// Any argument is ignored: each call flips the setting and writes it.
CommandResult whisperCmds(const SettingCommandDeps& d, CommandCall&) {
    const bool was = d.settings.WhisperCmds;
    d.settings.WhisperCmds = !was;
    d.settingsFile.writeSetting(&BotSettings::WhisperCmds);
    // The parser routes this answer by the new value.
    return was ? "Responses will now be displayed in channel." : "Responses will now be whispered back.";
}

// The whole argument text is compared as typed. A number that fits int16_t is stored as it is, and
// an unknown word keeps the current mode. Modes outside 0 to 2 are stored but answered silently,
// so "opsmode 5" leaves CommandMode at 5 with no reply.
CommandResult opsMode(const SettingCommandDeps& d, CommandCall& c) {
    int16_t& mode = d.settings.CommandMode;
    const std::string& text = c.args;
    if (text == "off" || text == "opsonly" || text == "ops") {
        mode = 0;
    } else if (text == "limited" || text == "greet") {
        mode = 1;
    } else if (text == "full") {
        mode = 2;
    } else if (const auto n = parseNumber(text, std::numeric_limits<int16_t>::min(),
                                          std::numeric_limits<int16_t>::max())) {
        mode = static_cast<int16_t>(*n);
    }
    switch (mode) {
        case 0:
            return "Bot set to Ops-Only Mode/Commands";
        case 1:
            return "Bot set to Limited Mode (Ops Commands + Greet/Idle)";
        case 2:
            return "Bot set to Full Mode (all features activated)";
        default:
            return kSilent;
    }
}

CommandResult forwardWhisper(const SettingCommandDeps& d, CommandCall& c) {
    const std::string_view word = c.wordAt(0);
    // No word, 0 and off all turn forwarding off.
    if (word.empty() || word == "0" || word == "off") {
        d.settings.ForwardWhisper.clear();
        return "Whisper forwarding disabled.";
    }
    if (auto refusal = refuseStoredText("forwarding name", word)) return *refusal;
    d.settings.ForwardWhisper = std::string(word);
    return "Forwarding whispers to [" + d.settings.ForwardWhisper + "].";
}

CommandResult clanSafe(const SettingCommandDeps& d, CommandCall& c) {
    const std::string_view word = c.wordAt(0);
    std::string& tag = d.settings.AutoSafeTag;
    std::string answer;
    // off is handled before the refusal check. A query is written just as a change is, while a
    // refused tag returns before the write.
    if (word == "0" || word == "off") {
        tag.clear();
        answer = "Clan auto safelist disabled.";
    } else if (auto refusal = refuseStoredText("clan tag", word)) {
        return *refusal;
    } else if (word.empty() || word == "status") {
        answer =
            tag.empty() ? "Auto safelist is disabled." : "Currently auto-safelisting Clan Tag [" + tag + "].";
    } else {
        tag = std::string(word);
        answer = "Safelisting clan tag [" + tag + "] on join.";
    }
    d.settingsFile.writeSetting(&BotSettings::AutoSafeTag);
    return answer;
}

CommandResult loadMode(const SettingCommandDeps& d, CommandCall& c) {
    bool on = d.loadMode.LoadMode();
    std::string answer = "Loadmode" + ToggleOption(on, toLower(c.wordAt(0)));
    // Also after a mere query: the notices say where the mode stands.
    d.loadMode.ApplyLoadMode(on);
    return answer;
}

CommandResult idleTime(const SettingCommandDeps& d, CommandCall& c) {
    const auto read = leadingDecimal(c.wordAt(0));
    // Anything under 0.5, or no number, is not taken. Fractions go to half minutes: "2.25" becomes
    // 2.5 minutes, 150000 ms.
    if (!read || !(*read >= 0.5)) return kNotTaken;
    double minutes = std::floor(*read);
    if (minutes != *read) minutes += 0.5;  // 1.7 and 1.2 both give 1.5
    const double ms = minutes * 60000;
    // IdleTime is a 32-bit count of milliseconds: a longer interval would wrap.
    if (ms > std::numeric_limits<int32_t>::max()) return kSilent;
    d.settings.IdleTime = static_cast<int32_t>(ms);
    d.settingsFile.writeSetting(&BotSettings::IdleTime);
    const auto whole = static_cast<int64_t>(minutes);
    const std::string shown = std::to_string(whole) + (minutes != static_cast<double>(whole) ? ".5" : "");
    return "Idle Time Set To: [" + shown + "] Minutes.";
}

// IdleTime in seconds as a decimal number without trailing zeros ("90", "45.5").
std::string idleSeconds(int32_t ms) {
    std::string text = std::to_string(ms / 1000);
    if (int32_t rest = std::abs(ms % 1000); rest != 0) {
        // Adding 1000 pads the remainder to three digits before the leading 1 is dropped: 45050 ms
        // gives "1050", then "050", trimmed to "05", so "45.05".
        std::string fraction = std::to_string(1000 + rest).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        // For -500 ms the whole part is 0 and carries no sign, so the sign is added here: "-0.5".
        if (ms < 0 && ms / 1000 == 0) text = "-" + text;
        text += "." + fraction;
    }
    return text;
}

// A greet or idle template is said at every join or interval with nobody's access checked: from a chat
// speaker below full access it may only act, emote or whisper.
std::string safeTemplate(std::string_view text, const CommandCall& c) {
    if (c.fromConsole || c.access >= kFullAccess) return std::string(text);
    // Judged as settings.ini will give it back after a restart; blanks left inside the quotes are no
    // shelter either.
    const std::string stored = IniDocument::valueAsRead(text);
    const std::string_view readBack = trim(stored);
    // A template that does not start with a slash is returned as typed, not as read back.
    if (readBack.empty() || readBack.front() != '/') return std::string(text);
    const size_t blank = readBack.find(' ');
    // The command word runs from after the first slash to the first blank: "/Me waves" gives "me",
    // which is allowed, so the trimmed text is kept.
    const std::string command =
        toLower(readBack.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1));
    constexpr std::array<std::string_view, 6> kAllowed = {"me", "emote", "w", "whisper", "m", "msg"};
    for (std::string_view allowed : kAllowed)
        if (command == allowed) return std::string(readBack);
    // Any other command loses its leading slashes so it is said as text: "/ban x" becomes "ban x",
    // and a template of slashes only becomes empty.
    const size_t start = readBack.find_first_not_of('/');
    return start == std::string_view::npos ? std::string() : std::string(readBack.substr(start));
}

CommandResult setIdle(const SettingCommandDeps& d, CommandCall& c) {
    const std::string_view text = trim(c.args);
    if (text.empty()) return kNotTaken;
    if (auto refusal = refuseStoredText("idle message", text)) return *refusal;
    d.greeter.SetIdleMessage(safeTemplate(text, c));
    d.settings.IdleOn = true;
    // The answer shows IdleTime in seconds, so 90000 ms reads "90".
    return "Idle message set and enabled.(Time: " + idleSeconds(d.settings.IdleTime) + " seconds.)";
}

CommandResult setGreet(const SettingCommandDeps& d, CommandCall& c) {
    const std::string_view text = trim(c.args);
    if (text.empty()) return kNotTaken;
    if (auto refusal = refuseStoredText("greet message", text)) return *refusal;
    d.greeter.SetGreetMessage(safeTemplate(text, c));
    d.settings.GreetOn = true;
    return "Greet message set and enabled.";
}

}  // namespace

void registerSettingCommands(CommandRegistry& r, const SettingCommandDeps& d) {
    const auto bind = [&r, d](std::string_view name,
                              CommandResult (*handler)(const SettingCommandDeps&, CommandCall&)) {
        r.attach(name, [d, handler](CommandCall& c) { return handler(d, c); });
    };
    bind("whispercmds", whisperCmds);
    bind("opsmode", opsMode);
    bind("forwardwhisper", forwardWhisper);
    bind("clansafe", clanSafe);
    attachSavedSwitch(r, "autorank", d.settings, d.settingsFile, "Clan Auto Ranking",
                      &BotSettings::AutoClanRank);
    bind("loadmode", loadMode);

    // greet and idle read their switch word from the whole argument text, not the first word.
    attachSavedSwitch(r, "greet", d.settings, d.settingsFile, "Greeting", &BotSettings::GreetOn,
                      SwitchWord::WholeText);
    attachSavedSwitch(r, "idle", d.settings, d.settingsFile, "Idling", &BotSettings::IdleOn,
                      SwitchWord::WholeText);
    bind("idletime", idleTime);
    bind("setidle", setIdle);
    bind("setgreet", setGreet);
}

}  // namespace quarvel
