/*
 * Builds the scripting subsystem's console lines by plain string concatenation; nothing here
 * writes to the console. A run's error line names its event through eventTag's table of sixteen
 * known events, so the module and handler read as one parenthesized place.
 */
#include "scripting/script_texts.h"

#include <array>
#include <utility>

namespace quarvel::script_texts {

std::string eventTag(std::string_view event) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTags{{
        {"Event_Load", ":OnLoad) #"},
        {"Event_LoggedOn", ":OnLogon) #"},
        {"Event_ChannelJoin", ":OnChannelJoin) #"},
        {"Event_UserInChannel", ":OnUserInChannel) #"},
        {"Event_UserJoins", ":OnJoin) #"},
        {"Event_UserLeaves", ":OnUserLeaves) #"},
        {"Event_Usertalk", ":OnUserTalk) #"},
        {"Event_UserEmote", ":OnUserEmote) #"},
        {"Event_WhisperFromUser", ":OnWhisperFromUser) #"},
        {"Event_WhisperToUser", ":OnWhisperToUser) #"},
        {"Event_FlagUpdate", ":OnFlagUpdate) #"},
        {"Event_ServerInfo", ":OnServerInfo) #"},
        {"Event_ServerError", ":OnServerError) #"},
        {"Event_PressedEnter", ":OnPressedEnter) #"},
        {"Event_ParseCommand", ":OnCommand) #"},
        {"scTimer_Timer", ":scTimer) #"},
    }};
    // A linear scan, and the first entry with a matching name wins.
    for (const auto& [name, tag] : kTags)
        if (name == event) return std::string(tag);
    // An event outside the table keeps its own name, so "Foo" gives ":Foo) #".
    return ":" + std::string(event) + ") #";
}

std::string loadFailure(std::string_view name, int number, std::string_view description) {
    // Name "a.vbs", number 13 and "Type mismatch" give "Error Loading VBScript File(a.vbs) #13
    // Type mismatch".
    return "Error Loading VBScript File(" + std::string(name) + ") #" + std::to_string(number) + " " +
           std::string(description);
}

std::string loadError(std::string_view name, const ScriptError& error) {
    return loadFailure(name, error.number, error.description) + " Line: " + std::to_string(error.line) +
           " Column: " + std::to_string(error.column) + " Text: " + error.source;
}

std::string runError(std::string_view module, std::string_view event, const ScriptError& error) {
    // Module "greet", event Event_Load and error 13 "Type mismatch" give "Error Running VBScript
    // File(greet:OnLoad) #13 Type mismatch"; the place comes separately from runErrorPlace.
    return "Error Running VBScript File(" + std::string(module) + eventTag(event) +
           std::to_string(error.number) + " " + error.description;
}

std::string runErrorPlace(const ScriptError& error) {
    return " Line: " + std::to_string(error.line) + " Column: " + std::to_string(error.column);
}

std::string loaded(std::string_view names, int count) {
    return "Script files loaded: " + std::string(names) + " (" + std::to_string(count) + " scripts)";
}

std::string tooDeep(std::string_view event) {
    return "Scripts call back into the bot too deeply; " + std::string(event) + " was not raised.";
}

std::string hostRestarted(std::string_view module, std::string_view event, std::string_view why) {
    return "Script host restarted: " + std::string(module) + " " + std::string(event) + ": " +
           std::string(why);
}

std::string switchedOff(std::string_view module) {
    return std::string(module) +
           " ended the script host 3 times within a minute; it is off until the scripts "
           "are reloaded.";
}

// For 4 this gives " (4 more times)", with a leading space so it can be appended to the repeated
// line.
std::string repeated(int count) { return " (" + std::to_string(count) + " more times)"; }

std::string timerSlowed(uint32_t intervalMs) {
    return "scTimer_Timer keeps failing; scTimer.Interval is now " + std::to_string(intervalMs) + " ms.";
}

}  // namespace quarvel::script_texts
