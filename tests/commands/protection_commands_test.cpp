// The protection and settings commands through the parser: words, access, answers, the keys written at
// once, and the rules of each command.
#include <gtest/gtest.h>

#include "protection_harness.h"

namespace quarvel::test {
namespace {

// One row per command word or alias, each starting with "." as the spoken trigger; "/w u" in an
// answer is a whisper back to the speaker u.
struct Reach {
    const char* input;
    int access;          // the lowest access that is answered
    const char* answer;  // with a fresh bot's values; forced whispers carry their prefix
};

// Every word and alias, at its threshold and one below.
const Reach kReach[] = {
    {".passprotect status", 80, "Pass Protection Disabled"},
    {".chpw status", 80, "Pass Protection Disabled"},
    {".pass status", 80, "Pass Protection Disabled"},
    {".passmode status", 80, "Pass Protection Disabled"},
    {".chanpass", 80, "/w u You must choose a password to change to!"},
    {".changepass", 80, "/w u You must choose a password to change to!"},
    {".auth Bob", 80, "[Bob] Authorized for Channel Entry"},
    {".authorize Bob", 80, "[Bob] Authorized for Channel Entry"},
    {".passdelay", 80, "Password delay set to [15] seconds"},
    {".resetauth", 80, "Pass Authorization List Cleared"},
    {".resetpasslist", 80, "Pass Authorization List Cleared"},
    {".clearauth", 80, "Pass Authorization List Cleared"},
    {".getpass", 70, "/w u Current Password: [tulip]"},
    {".password", 70, "/w u Current Password: [tulip]"},
    {".levelkick 3", 80, "Level-Kick Set to(3)"},
    {".levelban 4", 80, "Level-Ban Set to(4)"},
    {".levelmessage no lowbies", 80, "LevelBan Message: \"no lowbies\""},
    {".levelmsg no lowbies", 80, "LevelBan Message: \"no lowbies\""},
    {".ignoreguests", 70, "IgnoreGuests is disabled."},
    {".ig", 70, "IgnoreGuests is disabled."},
    {".floodmode", 90, "FloodProtection turned to: 1. (FloodProtection Elevated)"},
    {".f", 90, "FloodProtection turned to: 1. (FloodProtection Elevated)"},
    {".flood", 90, "FloodProtection turned to: 1. (FloodProtection Elevated)"},
    {".floodprotect", 90, "FloodProtection turned to: 1. (FloodProtection Elevated)"},
    {".efp", 90, "Full lockdown is disabled."},
    {".lockdown off", 80, "Channel lockdown disabled"},
    {".ipbans", 80, "IPBanning is disabled."},
    {".loadmode", 80, "Loadmode is disabled."},
    {".lm", 80, "Loadmode is disabled."},
    {".forwardwhisper", 90, "Whisper forwarding disabled."},
    {".fw", 90, "Whisper forwarding disabled."},
    {".opsmode", 100, "Bot set to Full Mode (all features activated)"},
    {".ops", 100, "Bot set to Full Mode (all features activated)"},
    {".commandmode", 100, "Bot set to Full Mode (all features activated)"},
    {".autorank", 80, "Clan Auto Ranking is disabled."},
    {".whispercmds", 60, "/w u Responses will now be whispered back."},
    {".spamban", 80, "SpamBan is enabled."},
    {".fasttalk", 80, "FastTalk (JoinTalk) Ban is enabled."},
    {".fasttalkban", 80, "FastTalk (JoinTalk) Ban is enabled."},
    {".repeatban", 80, "RepeatBan is enabled."},
    {".rb", 80, "RepeatBan is enabled."},
    {".botban", 80, "BotBan is disabled."},
    {".bb", 80, "BotBan is disabled."},
    {".rejoinban", 80, "Fast Rejoin Ban is enabled."},
    {".massload", 80, "MassLoad Ban is enabled."},
    {".clansafe", 80, "Auto safelist is disabled."},
    {".clansafelist", 80, "Auto safelist is disabled."},
    {".csl", 80, "Auto safelist is disabled."},
    {".smartban", 80, "SmartBan is enabled."},
    {".idletime 2", 70, "Idle Time Set To: [2] Minutes."},
    {".greet", 70, "Greeting is enabled."},
    {".idle", 70, "Idling is disabled."},
    {".setidle hello", 70, "Idle message set and enabled.(Time: 60 seconds.)"},
    {".idlemsg hello", 70, "Idle message set and enabled.(Time: 60 seconds.)"},
    {".setgreet hello", 70, "Greet message set and enabled."},
    {".greetmsg hello", 70, "Greet message set and enabled."},
};

TEST(ProtectionCommands, EveryWordIsAnsweredAtItsAccessAndNotBelow) {
    // Each row builds two fresh harnesses, so no state carries over. At exactly the threshold the
    // row gets one line at priority 1; one below it gets nothing. For example, ".getpass" is
    // answered at 70 and silent at 69.
    for (const Reach& r : kReach) {
        SCOPED_TRACE(r.input);
        ProtectionHarness at(r.access);
        EXPECT_EQ(at.say(r.input), (std::vector<Queued>{{r.answer, 1}}));
        ProtectionHarness below(r.access - 1);
        EXPECT_EQ(below.say(r.input), std::vector<Queued>{});
    }
    // Multi-line and queuing answers: the open command queues the clan line before its answer.
    ProtectionHarness h(80);
    // The clan line is queued at priority 3 before the answer at priority 1, so the answer is
    // always the last entry.
    EXPECT_EQ(h.say(".open"),
              (std::vector<Queued>{{"/clan public", 3}, {"Channel opened for [15] seconds", 1}}));
    EXPECT_EQ(h.say(".openchannel").back(), (Queued{"Channel opened for [15] seconds", 1}));
    // At 80, .status answers three lines; the check at 69 below shows its threshold is above 69.
    EXPECT_EQ(h.say(".status").size(), 3u);
    EXPECT_EQ(ProtectionHarness(79).say(".open"), std::vector<Queued>{});
    EXPECT_EQ(ProtectionHarness(69).say(".status"), std::vector<Queued>{});
}

// One command with its answer and the settings.ini key expected afterwards.
struct Saved {
    const char* input;
    const char* answer;
    const char* section;
    const char* key;
    const char* written;  // nullptr: the command leaves settings.ini alone
};

// Notable rows: ".ig ON" and ".rb Mimic" are case-sensitive, so they only query and still write
// the current value. ".greet off now" compares the whole text. The key name "IdleOn?" is used as
// written. Idle times are stored in milliseconds: 1.5 minutes × 60000 = 90000.
const Saved kSaved[] = {
    {".ig", "IgnoreGuests is disabled.", "Ops", "IgnoreGuests", "False"},     // a mere query writes too
    {".ig ON", "IgnoreGuests is disabled.", "Ops", "IgnoreGuests", "False"},  // compared as typed
    {".ig on", "IgnoreGuests enabled.", "Ops", "IgnoreGuests", "True"},
    {".ipbans 1", "IPBanning enabled.", "Ops", "IPBan", "True"},
    {".spamban off", "SpamBan disabled.", "Ops", "SpamBan", "False"},
    {".fasttalkban 0", "FastTalk (JoinTalk) Ban disabled.", "Ops", "FastTalkBan", "False"},
    {".rejoinban off", "Fast Rejoin Ban disabled.", "Ops", "RejoinBan", "False"},
    {".massload off", "MassLoad Ban disabled.", "Ops", "MassLoadBan", "False"},
    {".smartban off", "SmartBan disabled.", "Ops", "SmartBan", "False"},
    {".bb on", "BotBan enabled.", "Ops", "BotBan", "True"},
    {".rb mimic", "MimicBan enabled.", "Ops", "RepeatBan", "2"},
    {".rb 0", "RepeatBan disabled.", "Ops", "RepeatBan", "0"},
    {".rb Mimic", "RepeatBan is enabled.", "Ops", "RepeatBan", "1"},
    {".csl Ally", "Safelisting clan tag [Ally] on join.", "Clan", "AutoSafeTag", "Ally"},
    {".csl off", "Clan auto safelist disabled.", "Clan", "AutoSafeTag", ""},
    {".autorank on", "Clan Auto Ranking enabled.", "Clan", "AutoClanRank", "True"},
    {".greet off", "Greeting disabled.", "GreetIdle", "GreetOn", "False"},
    {".greet off now", "Greeting is enabled.", "GreetIdle", "GreetOn", "True"},  // the whole text is the word
    {".idle on", "Idling enabled.", "GreetIdle", "IdleOn?", "True"},
    {".idletime 1.7", "Idle Time Set To: [1.5] Minutes.", "GreetIdle", "IdleTime", "90000"},
    {".idletime 2.2", "Idle Time Set To: [2.5] Minutes.", "GreetIdle", "IdleTime", "150000"},
    {".efp ON", "Full lockdown enabled.", "Options", "EFP", nullptr},  // lower-cased
    {".opsmode limited", "Bot set to Limited Mode (Ops Commands + Greet/Idle)", "Options", "CommandMode",
     nullptr},
    {".fw Helper", "Forwarding whispers to [Helper].", "Options", "ForwardWhisper", nullptr},
    {".levelban 5", "Level-Ban Set to(5)", "Clan", "LevelBan", nullptr},
    {".levelkick 2", "Level-Kick Set to(2)", "Clan", "LevelKick", nullptr},
    {".levelmsg go away", "LevelBan Message: \"go away\"", "Clan", "LevelMessage", nullptr},
    {".passdelay 30", "Password delay set to [30] seconds", "Ops", "PassDelay", nullptr},
    {".floodmode own", "FloodProtection turned to: 2. (FloodProtection Maximum) {Full Lockdown Enabled}",
     "Ops", "SpamBan", nullptr},
};

TEST(ProtectionCommands, AnswersAndTheKeysWrittenAtOnce) {
    // Every row starts fresh. Rows with a key check both its value and that settings.ini now
    // exists; nullptr rows check that the file was never created, so those commands change only
    // running values.
    for (const Saved& s : kSaved) {
        SCOPED_TRACE(s.input);
        ProtectionHarness h;
        EXPECT_EQ(h.answer(s.input), s.answer);
        if (s.written) {
            // An emptied text key is written empty, which reads back as "".
            EXPECT_EQ(h.key(s.section, s.key), s.written);
            EXPECT_TRUE(h.dir.read("settings.ini").has_value());
        } else {
            EXPECT_FALSE(h.dir.read("settings.ini").has_value());
        }
    }
}

// The reply is routed by the value after the flip: the first call turns WhisperCmds on and is
// whispered, the second turns it off and is said in the channel. Each flip is written at once.
TEST(ProtectionCommands, WhisperCmdsFlipsAndIsRoutedByItsNewValue) {
    ProtectionHarness h(60);
    EXPECT_EQ(h.answer(".whispercmds"), "/w u Responses will now be whispered back.");
    EXPECT_EQ(h.key("Options", "WhisperCmds"), "True");
    EXPECT_EQ(h.answer(".whispercmds"), "Responses will now be displayed in channel.");
    EXPECT_EQ(h.key("Options", "WhisperCmds"), "False");
}

// One floodmode argument and the state it must leave; an empty answer means the command did not
// reply.
struct Flood {
    const char* word;
    const char* answer;  // "" : not handled
    int floodMode;
    bool fullLockdown;
    int16_t repeatBan;
};

TEST(ProtectionCommands, FloodModeWords) {
    const Flood kFlood[] = {
        {"0", "FloodProtection turned to: 0. (FloodProtection Off)", 0, false, 1},
        {"OFF", "FloodProtection turned to: 0. (FloodProtection Off)", 0, false, 1},
        {"on", "FloodProtection turned to: 1. (FloodProtection Elevated)", 1, false, 1},
        {"2", "FloodProtection turned to: 2. (FloodProtection Maximum)", 2, false, 2},
        {"3", "FloodProtection turned to: 2. (FloodProtection Maximum) {Full Lockdown Enabled}", 2, true, 2},
        {"EFP", "FloodProtection turned to: 2. (FloodProtection Maximum) {Full Lockdown Enabled}", 2, true,
         2},
        {"xyz", "", 1, false, 1},  // full lockdown is cleared all the same
    };
    // Every row starts at flood mode 1 with full lockdown on. "3" and "EFP" give mode 2 with full
    // lockdown kept; "2" gives mode 2 with it cleared. RepeatBan becomes 2 only at mode 2, and the
    // unknown "xyz" still clears full lockdown.
    for (const Flood& f : kFlood) {
        SCOPED_TRACE(f.word);
        ProtectionHarness h;
        h.chat.FloodMode = 1;
        h.flood.setFullLockdown(true);
        EXPECT_EQ(h.answer(std::string(".floodmode ") + f.word), f.answer);
        EXPECT_EQ(h.chat.FloodMode, f.floodMode);
        EXPECT_EQ(h.flood.FullLockdown(), f.fullLockdown);
        EXPECT_EQ(h.settings.RepeatBan, f.repeatBan);
        // Queued lines are dropped once, only when protection goes fully off.
        EXPECT_EQ(h.linesDropped, f.floodMode == 0 ? 1 : 0);
    }
}

TEST(ProtectionCommands, FloodModeOwnSwitchesEveryProtectionOnForTheRunOnly) {
    ProtectionHarness h;
    BotSettings& s = h.settings;
    // Every switch that "own" should raise starts false, and VBScripting starts true so its
    // lowering can be seen.
    s.SpamBan = s.RejoinBan = s.MassLoadBan = s.FastTalkBan = s.IPBan = s.IgnoreGuests = s.BotBan = false;
    s.VBScripting = true;
    (void)h.say(".f own");
    EXPECT_TRUE(s.SpamBan && s.RejoinBan && s.MassLoadBan && s.FastTalkBan && s.IPBan && s.IgnoreGuests &&
                s.BotBan);
    EXPECT_EQ(s.RepeatBan, 2);
    EXPECT_FALSE(s.VBScripting);
    EXPECT_TRUE(h.flood.FullLockdown());
    EXPECT_EQ(h.chat.FloodMode, 2);
    // "own" changes running values only; settings.ini is never created.
    EXPECT_FALSE(h.dir.read("settings.ini").has_value());
}

// One lockdown request: the caller's access, the level before it, the answer and the level after
// it.
struct Lock {
    const char* input;
    int access;
    int16_t before;
    const char* answer;
    int16_t after;
};

TEST(ProtectionCommands, LockdownAccessRules) {
    // Rows read as follows: 80 may set 20 (by "on", "1" or nothing) but not 30, 90 may set 30 but
    // not 70, and 100 may set 70. A level the caller doesn't exceed, such as 80 asking for 80, or
    // 100 asking for 99999999, gets the other refusal. "15x" reads 15, and "-5" is ignored
    // silently.
    const Lock kLock[] = {
        {".lockdown 30", 80, 0, "Not enough access to enable lockdown that high.", 0},
        {".lockdown 30", 90, 0, "Channel lockdown enabled; required access: 30", 30},
        {".lockdown 70", 90, 0, "Not enough access to enable lockdown that high.", 0},
        {".lockdown 70", 100, 0, "Channel lockdown enabled; required access: 70", 70},
        {".lockdown 80", 80, 0, "You do not have enough access for that.", 0},
        {".lockdown off", 90, 95, "You do not have enough access for that.", 95},  // set by a higher user
        {".lockdown on", 80, 0, "Channel lockdown enabled; required access: 20", 20},
        {".lockdown 1", 80, 0, "Channel lockdown enabled; required access: 20", 20},
        {".lockdown", 80, 0, "Channel lockdown enabled; required access: 20", 20},
        {".lockdown 15x", 80, 0, "Channel lockdown enabled; required access: 15", 15},
        {".lockdown -5", 80, 10, "", 10},
        {".lockdown 99999999", 100, 0, "You do not have enough access for that.", 0},
    };
    for (const Lock& l : kLock) {
        SCOPED_TRACE(std::string(l.input) + " from " + std::to_string(l.access));
        ProtectionHarness h(l.access);
        // The previous level is set directly, so the "off" row can show that a lockdown at 95
        // can't be lifted by a caller with 90.
        h.flood.setLockdownLevel(l.before);
        EXPECT_EQ(h.answer(l.input), l.answer);
        EXPECT_EQ(h.flood.LockdownLevel(), l.after);
    }
}

TEST(ProtectionCommands, LockdownChecksThePresentUsersAndItsOffSwitchEndsFullLockdown) {
    ProtectionHarness h(90);
    h.present("Alpha");
    h.present("Bob");
    EXPECT_EQ(h.answer(".lockdown 25"), "Channel lockdown enabled; required access: 25");
    // Enabling runs one lockdown check per present user, in roster order.
    EXPECT_EQ(h.checks.calls, (std::vector<std::string>{"lockdown Alpha", "lockdown Bob"}));

    h.flood.setFullLockdown(true);
    EXPECT_EQ(h.answer(".lockdown off"), "Channel lockdown disabled");
    EXPECT_FALSE(h.flood.FullLockdown());
    // "off" clears full lockdown without running any checks, so the count stays at 2.
    EXPECT_EQ(h.checks.calls.size(), 2u);

    // "full" needs access 100; below it there is no reply and the state does not change. The word
    // is matched without regard to case, as "FULL" shows.
    EXPECT_EQ(h.answer(".lockdown full"), "");  // below 100: no answer
    EXPECT_FALSE(h.flood.FullLockdown());
    ProtectionHarness owner(100);
    EXPECT_EQ(owner.answer(".lockdown FULL"), "Full lockdown enabled (EFP)");
    EXPECT_TRUE(owner.flood.FullLockdown());
}

TEST(ProtectionCommands, BotBanChecksThePresentUsersWhenItEndsUpOn) {
    ProtectionHarness h;
    // The flags 0x10 appear as 16 in the recorded check, after the 20 that present() passes.
    h.present("Alpha", 0x10);
    (void)h.say(".bb");
    EXPECT_EQ(h.checks.calls, std::vector<std::string>{});
    (void)h.say(".bb on");
    EXPECT_EQ(h.checks.calls, std::vector<std::string>{"bot Alpha 20 16"});
    (void)h.say(".bb");  // a query while on checks again
    EXPECT_EQ(h.checks.calls.size(), 2u);
}

// Each value is set straight on the running state. The EFP field prints 1 for full lockdown on,
// and every line carries "/w u" because WhisperCmds is true.
TEST(ProtectionCommands, StatusShowsTheRunningValuesOneLineEach) {
    ProtectionHarness h(70);
    h.settings.WhisperCmds = true;
    h.settings.RepeatBan = 2;
    h.settings.IPBan = true;
    h.settings.LoadUpper = 30;
    h.settings.LoadLower = 10;
    h.chat.FloodMode = 2;
    h.flood.setFullLockdown(true);
    h.flood.setLockdownLevel(40);
    h.loadMode.on = true;
    EXPECT_EQ(h.say(".status"),
              (std::vector<Queued>{
                  {"/w u OPS:>>   FloodMode: 2;  SpamBan: True;  RejoinBan: True;  MassLoadBan: True", 1},
                  {"/w u OPS:>>  RepeatBan: 2;  FastTalkBan: True;  IgnoreGuests: False;  SmartBan: True;  "
                   "IPBan: True;  BotBan: False",
                   1},
                  {"/w u OPS:>>  EFP: 1;  Lockdown Access: 40; LoadMode: True (Upper): 30 (Lower): 10", 1},
              }));
}

// A starting pass mode and a command. The answer is the last queued line, and clanLines are the
// lines queued before it.
struct PassCase {
    uint8_t before;
    const char* input;
    const char* answer;
    uint8_t after;
    std::vector<Queued> clanLines;
};

TEST(ProtectionCommands, PasswordModes) {
    // "xyz" and "on" give mode 1, "FULL" gives 2, and "cp" gives 3 with "/clan private". Leaving
    // mode 3 by "off" queues "/clan public", but leaving it by "on" does not. A status query keeps
    // the mode.
    const PassCase kPass[] = {
        {0, ".pass", "Pass Protection Enabled", 1, {}},
        {2, ".pass", "Pass Protection Enabled (Pass Before Channel Join)", 2, {}},
        {0, ".pass xyz", "Pass Protection Enabled", 1, {}},
        {1, ".pass status", "Pass Protection Enabled", 1, {}},
        {0, ".pass FULL", "Pass Protection Enabled (Pass Before Channel Join)", 2, {}},
        {0, ".pass cp", "Pass Protection Enabled (Open Sesame Mode)", 3, {{"/clan private", 3}}},
        {3, ".pass off", "Pass Protection Disabled", 0, {{"/clan public", 3}}},
        {3, ".pass on", "Pass Protection Enabled", 1, {}},
        {2, ".pass 0", "Pass Protection Disabled", 0, {}},
    };
    for (const PassCase& p : kPass) {
        SCOPED_TRACE(std::string(p.input) + " in mode " + std::to_string(p.before));
        ProtectionHarness h;
        h.password.setPassMode(p.before);
        auto lines = h.say(p.input);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), (Queued{p.answer, 1}));
        lines.pop_back();
        EXPECT_EQ(lines, p.clanLines);
        EXPECT_EQ(h.password.PassMode(), p.after);
    }
}

// The mask is always eight asterisks: the 6-letter "s3cret" and the 9-letter "t0psecret" show the
// same. Typed at the console with logging on, the new password still appears neither on screen nor
// in the log.
TEST(ProtectionCommands, TheNewChannelPasswordIsNeverShownInClear) {
    ProtectionHarness h(80);
    EXPECT_EQ(h.say(".chanpass s3cret"),
              (std::vector<Queued>{{"/w u Channel Password set to \"********\"", 1}}));
    EXPECT_EQ(h.settings.Password, "s3cret");
    h.settings.Logging = true;
    h.typeAtConsole("/changepass t0psecret");
    EXPECT_EQ(h.settings.Password, "t0psecret");
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"Channel Password set to \"********\"", colors::LightGreen}}}));
    EXPECT_EQ(h.log().find("t0psecret"), std::string::npos);
    // The unmasked password is still available through getpass, whispered back only to the caller.
    EXPECT_EQ(h.answer(".getpass"), "/w u Current Password: [t0psecret]");
}

TEST(ProtectionCommands, OpenAndPassDelayKeepTheirSecondsInAByte) {
    struct Open {
        const char* input;
        const char* answer;
        uint8_t countdown;
    };
    // Seconds above 255 are cut to 255, even past the integer range; a missing, non-numeric or
    // negative value falls back to 15. "/clan public" always comes first.
    for (const Open& o : {Open{".open 30", "Channel opened for [30] seconds", 30},
                          Open{".open 300", "Channel opened for [255] seconds", 255},
                          Open{".open 99999999999", "Channel opened for [255] seconds", 255},
                          Open{".open", "Channel opened for [15] seconds", 15},
                          Open{".open soon", "Channel opened for [15] seconds", 15},
                          Open{".open -4", "Channel opened for [15] seconds", 15}}) {
        SCOPED_TRACE(o.input);
        ProtectionHarness h;
        EXPECT_EQ(h.say(o.input), (std::vector<Queued>{{"/clan public", 3}, {o.answer, 1}}));
        EXPECT_EQ(h.password.OpenCountdown(), o.countdown);
    }
    ProtectionHarness h;
    // A delay outside 1 to 255 (300, 0, or a word) falls back to 15; 255 itself is kept.
    EXPECT_EQ(h.answer(".passdelay 300"), "Password delay set to [15] seconds");
    EXPECT_EQ(h.answer(".passdelay 0"), "Password delay set to [15] seconds");
    EXPECT_EQ(h.answer(".passdelay ten"), "Password delay set to [15] seconds");
    EXPECT_EQ(h.answer(".passdelay 255"), "Password delay set to [255] seconds");
    EXPECT_EQ(h.settings.PassDelay, 255);
}

TEST(ProtectionCommands, AuthorizeByNameOrPatternAndReset) {
    ProtectionHarness h;
    h.present("Alpha");
    h.present("Alfred", 0x02);  // operators are matched too
    h.present("Bob");
    // A pattern is matched against present users, operators included, in roster order. The answer
    // lists each name followed by a space.
    EXPECT_EQ(h.answer(".auth al*"), "Authorized: Alpha Alfred ");
    EXPECT_EQ(h.answer(".auth Carol"), "[Carol] Authorized for Channel Entry");
    // Names are stored lower-cased. A plain name is added even when its owner is absent, as Carol
    // is.
    EXPECT_EQ(h.password.PassAuthorized(), (std::vector<std::string>{"alpha", "alfred", "carol"}));
    EXPECT_EQ(h.answer(".auth"), "");  // the name is required
    EXPECT_EQ(h.answer(".clearauth"), "Pass Authorization List Cleared");
    EXPECT_TRUE(h.password.PassAuthorized().empty());
}

// Only leading digits are read: "10abc" gives 10 and "abc" gives 0. 99999999 gives 0 because it
// does not fit, so the fallback is used.
TEST(ProtectionCommands, LevelScreeningReadsLeadingWholeNumbers) {
    ProtectionHarness h;
    EXPECT_EQ(h.answer(".levelban 10abc"), "Level-Ban Set to(10)");
    EXPECT_EQ(h.answer(".levelban abc"), "Level-Ban Set to(0)");
    EXPECT_EQ(h.answer(".levelkick 99999999"), "Level-Kick Set to(0)");  // does not fit: the fallback
    // With no text the message command is not answered and the message stays empty.
    EXPECT_EQ(h.answer(".levelmessage"), "");
    EXPECT_EQ(h.settings.LevelMessage, "");
}

TEST(SettingCommands, OpsModeWordsNumbersAndTheFamilyGates) {
    ProtectionHarness h;
    // Any word it doesn't know falls back to Ops-Only.
    EXPECT_EQ(h.answer(".opsmode opsonly"), "Bot set to Ops-Only Mode/Commands");
    EXPECT_EQ(h.answer(".opsmode nonsense"), "Bot set to Ops-Only Mode/Commands");
    EXPECT_EQ(h.answer(".opsmode full"), "Bot set to Full Mode (all features activated)");
    EXPECT_EQ(h.answer(".opsmode Full"),
              "Bot set to Full Mode (all features activated)");  // exact: unchanged
    EXPECT_EQ(h.answer(".opsmode 1"), "Bot set to Limited Mode (Ops Commands + Greet/Idle)");
    // A bare number is stored as the mode without a reply; 7 is kept as 7.
    EXPECT_EQ(h.say(".opsmode 7"), std::vector<Queued>{});
    EXPECT_EQ(h.settings.CommandMode, 7);

    // Mode 7 is neither 0 nor 2: the extras are open, the chat and media commands are not.
    h.registry.attach("say", [](CommandCall&) { return CommandResult("said"); });
    // At mode 7 greet is still answered but say is not; at mode 2, say answers.
    EXPECT_EQ(h.answer(".greet"), "Greeting is enabled.");
    EXPECT_EQ(h.answer(".say hi"), "");
    h.settings.CommandMode = 2;
    EXPECT_EQ(h.answer(".say hi"), "said");
}

TEST(SettingCommands, ForwardWhisperAndClanSafe) {
    ProtectionHarness h;
    EXPECT_EQ(h.answer(".fw Helper"), "Forwarding whispers to [Helper].");
    EXPECT_EQ(h.settings.ForwardWhisper, "Helper");
    // "off" empties the forward target instead of storing the word.
    EXPECT_EQ(h.answer(".fw off"), "Whisper forwarding disabled.");
    EXPECT_EQ(h.settings.ForwardWhisper, "");

    EXPECT_EQ(h.answer(".csl Ally"), "Safelisting clan tag [Ally] on join.");
    EXPECT_EQ(h.answer(".csl status"), "Currently auto-safelisting Clan Tag [Ally].");
    // "0" disables like "off", and a later bare query reports the cleared tag.
    EXPECT_EQ(h.answer(".csl 0"), "Clan auto safelist disabled.");
    EXPECT_EQ(h.answer(".csl"), "Auto safelist is disabled.");
}

TEST(SettingCommands, LoadModeIsAppliedAfterEveryUse) {
    ProtectionHarness h;
    EXPECT_EQ(h.answer(".lm ON"), "Loadmode enabled.");
    EXPECT_EQ(h.answer(".lm"), "Loadmode is enabled.");
    EXPECT_EQ(h.answer(".lm off"), "Loadmode disabled.");
    // Load mode is applied after each command, queries included, so the three uses record on, on
    // and off.
    EXPECT_EQ(h.loadMode.switches, (std::vector<bool>{true, true, false}));
}

TEST(SettingCommands, IdleTimeRefusesWhatItCannotHold) {
    struct Idle {
        const char* input;
        const char* answer;  // "" : not answered
        int32_t idleTime;
    };
    // Times are kept in milliseconds as int32. 0.7 becomes 0.5 minutes, or 30000. 35791 × 60000 =
    // 2147460000 fits, but 35792 would make 2147520000, past 2147483647, so it is refused and
    // 60000 stays. "1e9" and "3min" read only their leading digits. 0.4 is refused.
    for (const Idle& i :
         {Idle{".idletime 0.4", "", 60000}, Idle{".idletime soon", "", 60000},
          Idle{".idletime 0.7", "Idle Time Set To: [0.5] Minutes.", 30000},
          Idle{".idletime 35791", "Idle Time Set To: [35791] Minutes.", 2147460000},
          Idle{".idletime 35792", "", 60000}, Idle{".idletime 1e9", "Idle Time Set To: [1] Minutes.", 60000},
          Idle{".idletime 3min", "Idle Time Set To: [3] Minutes.", 180000}}) {
        SCOPED_TRACE(i.input);
        ProtectionHarness h;
        EXPECT_EQ(h.answer(i.input), i.answer);
        EXPECT_EQ(h.settings.IdleTime, i.idleTime);
    }
}

TEST(SettingCommands, GreetAndIdleTemplatesFromChatMayOnlyActEmoteOrWhisper) {
    struct Template {
        const char* input;
        int access;
        const char* stored;
    };
    // From chat, a leading slash or double slash is stripped unless the command is /me, /emote,
    // /w, /whisper, /m or /msg, in any case, or the caller has access 100. A lone "/" leaves an
    // empty message. Spaces are trimmed at the ends but not inside, and quotes are removed before
    // the check.
    for (const Template& t :
         {Template{".setgreet /ban ^U", 99, "ban ^U"}, Template{".setgreet //kick ^U", 70, "kick ^U"},
          Template{".setgreet /", 70, ""}, Template{".setgreet /me waves at ^U", 70, "/me waves at ^U"},
          Template{".setgreet /EMOTE waves", 70, "/EMOTE waves"},
          Template{".setgreet /w ^U welcome", 70, "/w ^U welcome"},
          Template{".setgreet /whisper ^U hi", 70, "/whisper ^U hi"},
          Template{".setgreet /m ^U hi", 70, "/m ^U hi"}, Template{".setgreet /msg ^U hi", 70, "/msg ^U hi"},
          Template{".setgreet /ban ^U", 100, "/ban ^U"},
          Template{".setgreet  Welcome  ^U ", 70, "Welcome  ^U"},
          // Quotes are read off settings.ini: a quoted command is still a command.
          Template{".setgreet \"/ban Owner\"", 70, "ban Owner"},
          Template{".setgreet '//ban Owner'", 70, "ban Owner"},
          Template{".setgreet \"/me waves\"", 70, "/me waves"}}) {
        SCOPED_TRACE(std::string(t.input) + " from " + std::to_string(t.access));
        ProtectionHarness h(t.access);
        // GreetOn starts false so each row shows that setting a message also turns greeting on.
        h.settings.GreetOn = false;
        EXPECT_EQ(h.answer(t.input), "Greet message set and enabled.");
        EXPECT_EQ(h.settings.GreetMsg, t.stored);
        EXPECT_EQ(h.key("GreetIdle", "GreetMsg"), t.stored);
        EXPECT_TRUE(h.settings.GreetOn);
    }
    ProtectionHarness h(70);
    (void)h.say(".idletime 1.7");
    // The reported 90 seconds come from the 90000 ms that ".idletime 1.7" stored, and the
    // chat-given "/clear" loses its slash.
    EXPECT_EQ(h.answer(".setidle /clear"), "Idle message set and enabled.(Time: 90 seconds.)");
    EXPECT_EQ(h.settings.IdleMsg, "clear");
    EXPECT_TRUE(h.settings.IdleOn);
    // Typed at the console, the same kind of template keeps its slash: "/clan private" is stored
    // as is.
    h.typeAtConsole("/idlemsg /clan private");
    EXPECT_EQ(h.settings.IdleMsg, "/clan private");
}

}  // namespace
}  // namespace quarvel::test
