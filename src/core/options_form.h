// The options window's data without its widgets: what each control shows, read from BotSettings, and the
// rules that turn the controls back into settings when the owner saves.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/bot_settings.h"
#include "core/console.h"
#include "core/settings.h"

namespace quarvel {

// The BNLS server combo box suggests these; any other host may be typed.
inline constexpr std::array<const char*, 3> kBnlsServerSuggestions = {kDefaultBnlsServer, "localhost",
                                                                      "bnls2.quarvel.net"};

// One member per control, named like the setting it shows. Text is in the bot's 8-bit code page.
struct OptionsFields {
    // Check boxes, and option pairs whose first button means True ("Enabled", "Ops/Chat Mode").
    bool Logging = false;
    bool ChatWindow = false;
    bool SpamBan = false;
    bool FastTalkBan = false;
    bool RejoinBan = false;
    bool MassLoadBan = false;
    bool IPBan = false;
    bool IgnoreGuests = false;
    bool BotBan = false;
    bool SmartBan = false;
    bool AutoClanRank = false;
    bool ClanRankChange = false;
    bool DisClan = false;
    bool RanksFile = false;
    bool GetNews = false;
    bool VBScripting = false;
    bool JoinLeaveMsg = false;
    bool UseMilli = false;
    bool IdleOn = false;
    bool GreetOn = false;
    bool LastSeenEnabled = false;
    bool Autosave = false;
    // Three-way choices: the value of the selected button. A value no button stands for selects none and
    // is saved back unchanged.
    int CommandMode = 0;  // 2 full, 1 limited, 0 ops only
    int RepeatBan = 0;    // 0 off, 1 default, 2 mimic
    int FilterColor = 0;  // 0 display, 1 filter, 2 ignore
    // Fields, as shown and typed.
    std::string FloodFilterDelay;
    std::string AutoSafeTag;
    std::string LevelBan;
    std::string LevelKick;
    std::string LevelMessage;
    std::string LoadLower;
    std::string LoadUpper;
    std::string BNLSServer;
    std::string IdleTime;  // minutes
    std::string IdleMsg;
    std::string GreetMsg;
    std::string ReqAccess;
    std::string MaxUsers;

    bool operator==(const OptionsFields&) const = default;
};

// What the window shows when it opens.
[[nodiscard]] OptionsFields optionsFieldsFrom(const BotSettings& settings);

// Reads every control back into `settings`. Numbers are the leading number of their field (none reads 0),
// rounded half to even; a value that does not fit its setting keeps the setting as it was and says so in
// orange on the console.
void readOptionsFields(const OptionsFields& fields, BotSettings& settings, Console& console);

// "&Save Settings": read the fields back, save settings.ini, switch the chat window mode if it changed,
// and `applyRanksFile` (load ranks.txt or drop the ranks) if the RanksFile setting changed.
void saveOptions(const OptionsFields& fields, BotSettings& settings, Settings& settingsFile, Console& console,
                 const std::function<void()>& applyRanksFile);

}  // namespace quarvel
