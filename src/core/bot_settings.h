// Every option of settings.ini, one field per key, named like the key.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quarvel {

inline constexpr const char* kDefaultBnlsServer = "bnls.quarvel.net";
inline constexpr const char* kDefaultNewsServer1 = "http://news.quarvel.net/";
inline constexpr const char* kDefaultNewsServer2 = "http://news2.quarvel.net/";
inline constexpr const char* kDefaultLadderHost = "http://ladder.quarvel.net";

struct BotSettings {
    // [Ops]
    int16_t RepeatBan = 1;
    bool SpamBan = true;
    bool RejoinBan = true;
    bool MassLoadBan = true;
    bool IPBan = false;
    bool FastTalkBan = true;
    bool IgnoreGuests = false;
    bool SmartBan = true;
    bool BotBan = false;
    std::string Password = "tulip";
    uint8_t PassDelay = 15;
    uint8_t LoadUpper = 0;
    uint8_t LoadLower = 0;
    // [GreetIdle]
    bool GreetOn = true;
    bool IdleOn = false;  // key "IdleOn?"
    int32_t IdleTime = 60000;
    std::string IdleMsg;
    std::string GreetMsg;
    // [Clan]
    std::string AutoSafeTag;
    int16_t LevelBan = 0;
    int16_t LevelKick = 0;
    std::string LevelMessage;
    bool DisClan = true;
    bool AutoClanRank = false;
    bool ClanRankChange = false;
    // Where the players' web profiles are: an http or https address, the profile paths follow it.
    std::string LadderHost = kDefaultLadderHost;
    // [Options]
    bool UseProxy = false;
    std::string Profile;
    int16_t StartStatus = 0;
    uint8_t HideKey = 48;
    std::string Proxy;
    int32_t ProxyPort = 0;
    int16_t FontSize = 8;
    bool UseMilli = false;
    bool Logging = false;
    bool ChatWindow = true;
    int16_t CommandMode = 2;
    bool JoinLeaveMsg = true;
    bool WhisperCmds = false;
    std::string BNLSServer = kDefaultBnlsServer;
    int16_t AccessCommandLevel = 60;
    bool RanksFile = false;
    int32_t VerByte = 0;
    bool GetNews = true;
    uint8_t FilterColor = 0;
    std::string ForwardWhisper;
    bool VBScripting = false;
    int32_t FloodFilterDelay = 200;
    std::string WinampPath;
    // The media player to control, by its name on the session bus; empty: the one playing, or any.
    std::string MediaPlayer;
    // Base addresses of the two news servers; "news.txt" is fetched from each. Empty counts as unreachable.
    std::string NewsServer1 = kDefaultNewsServer1;
    std::string NewsServer2 = kDefaultNewsServer2;
    // [LastSeen]
    bool LastSeenEnabled = true;  // key "Enabled"
    int16_t MaxUsers = 20;
    int16_t ReqAccess = 20;
    bool Autosave = true;

    // Keys ("Section/Key") that a run-time override changed in memory only (the "own" flood mode, load
    // mode pausing the scripts), with the text settings.ini held before it: saves keep writing that text.
    std::map<std::string, std::string> HeldForSave;
};

}  // namespace quarvel
