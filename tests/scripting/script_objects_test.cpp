/*
 * Checks what scripts can reach: the functions and data members of the script class, the BotVars
 * properties, the narrow global scope, scInet downloads, the /vbscript and /rs commands, and
 * DoReplace on its own. Most tests use ObjectsBot, which puts a script body inside a /probe
 * console command, seats three users in the channel, and reads back the last console line after
 * typing /probe. A body therefore reports by returning one string joined from its results, and
 * each expectation spells that string out value by value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "core/colors.h"
#include "core/ports/script_engine.h"
#include "script_harness.h"
#include "scripting/do_replace.h"
#include "scripting/script_inet.h"

namespace quarvel::test {
namespace {

using namespace colors;
using ::testing::ElementsAre;

// A console command that runs `body` in a script and shows what it returns.
std::map<std::string, std::string> probe(const std::string& body) {
    // Any other command word returns undefined, so only /probe runs the body, and whatever the
    // body returns becomes the command's answer line.
    return {{"probe.txt",
             "function Event_ParseCommand(word) {\n  if (word != 'probe') return;\n" + body + "\n}\n"}};
}

// The constructor seats Alice (flags 0, ping 31), Member (flags 2, ping 120) and Guest (flags 0,
// ping 15) and clears the sent lines, so tests see only what the probe itself queues.
struct ObjectsBot : ScriptBot {
    explicit ObjectsBot(const std::string& body, const Options& options = {})
        : ScriptBot(withFiles(body), options) {
        enterChat();
        event(1, 0, 31, "Alice", "RATS 0 0 0 0 0 0 0 0 RATS");
        event(1, 2, 120, "Member", "RATS 0 0 0 0 0 0 0 0 RATS");
        event(1, 0, 15, "Guest", "RATS 0 0 0 0 0 0 0 0 RATS");
        h.bnet.clearSent();
        mark();
    }
    // Static so the base-class initializer can call it before the object exists.
    static std::map<std::string, std::string> withFiles(const std::string& body) { return probe(body); }
    // Runs the probe; its answer is the last console line.
    std::string run() {
        h.bot.inputLine("/probe");
        const std::vector<std::string> shown = lines();
        // An empty console gives an empty string rather than calling back() on an empty vector.
        return shown.empty() ? std::string() : shown.back();
    }
};

// Reading the expected answer left to right: the bot's own access is 999 from getUserAccess but
// 1000 from GetDBEntry, Member's entry is 20/AB/Peon from users.txt, an unknown name has access 0
// with empty flags and rank, eval gives 3, the trigger is '!' twice, pings are found without
// regard to case with 0 for a stranger, and WCChannel gives four entries with the first empty.
TEST(ScriptClass, MembersReadAndCalledFromScripts) {
    ObjectsBot b(
        "AddChat(255, 'red line');\n"
        "ssc.AddChat(16711680, '');\n"
        "AddQ('queued', 0);\n"
        "BanKickUnban('Member being rude', 20, 1);\n"  // Member has 20: equal access queues nothing
        "BanKickUnban('Guest being rude', 20, 1);\n"
        "BanKickUnban('Guest', 20, 7);\n"  // no such mode
        "var me = GetDBEntry(myUsername), m = GetDBEntry('MEMBER'), x = GetDBEntry('nobody');\n"
        "var names = WCChannel('%1');\n"
        "return [getUserAccess(myUsername), me.Access, m.Access + '/' + m.Flags + '/' + m.Rank,\n"
        "        x.Access + '/' + x.Flags + '/' + x.Rank, ssc.eval('1+2'), getTrigger(), myTrigger,\n"
        "        PingByName('member'), PingByName('nobody'), names.length + ':' + names.join(','),\n"
        "        isSafelisted('FRIEND'), isShitlisted('enemy'), isShitlisted('Alice'),\n"
        "        banAccess(myUsername, 'Guest'), banAccess('Guest', myUsername), typeof GetGTC(),\n"
        "        myUsername].join(' ');");
    // The lists are written after the bot starts and loaded by the reload menus; the body only
    // runs at run(), so its lookups see them.
    b.h.dir.write("users.txt", "\"member\",20,\"AB\",\"Peon\"\r\n");
    b.h.dir.write("safelist.txt", "friend\r\n");
    b.h.dir.write("banlist.txt", "enemy\r\n");
    b.h.bot.mnuReloadAll();
    b.h.bot.mnuReloadSafelist();
    b.h.bot.mnuReloadShitlist();
    b.mark();
    EXPECT_EQ(b.run(),
              "999 1000 20/AB/Peon 0// 3 ! ! 120 0 4:,Alice,Member,Guest true true false true false number "
              "QuarvelBot");
    // Colour 255 shows red, and with an empty text ssc.AddChat shows the number itself in white.
    EXPECT_TRUE(containsInOrder(b.coloured(), {{{"red line", Red}}, {{"16711680", White}}}));
    // Twenty seconds let the queue empty: 'queued', then the kick of Guest, whose access is below
    // 20; Member's equal access and mode 7 queued nothing.
    b.h.clock.advance(20000);
    EXPECT_EQ(b.said(), (std::vector<std::string>{"queued", "/kick Guest being rude"}));
}

// Assigning myChannel is seen through ssc.myChannel, the bot's own flags 0x12 read as BotFlags 18,
// a queue priority of 40000 throws 6 Overflow, and a DoReplace start of 0 throws 5 Invalid
// procedure call or argument, each with number and message on the caught error.
TEST(ScriptClass, DataMembersAndFailuresReachTheScript) {
    ObjectsBot b(
        "myChannel = 'mine';\n"
        "var flags = BotFlags;\n"
        "try { AddQ('too high', 40000); } catch (e) { var overflow = e.number + ' ' + e.message; }\n"
        "try { DoReplace('abc', 'b', 'x', 0); } catch (e) { var invalid = e.number + ' ' + e.message; }\n"
        "return [ssc.myChannel, flags, overflow, invalid].join('|');");
    b.event(1, 0x12, 0, "QuarvelBot", "RATS 0 0 0 0 0 0 0 0 RATS");  // the bot itself
    EXPECT_EQ(b.run(), "mine|18|6 Overflow|5 Invalid procedure call or argument");
}

TEST(SSCBotVars, EveryPropertyAnswersTheCurrentValue) {
    const std::string names[] = {"AutofilterMS",
                                 "BNLS",
                                 "BNLSServer",
                                 "BackupChan",
                                 "BanD2UnderLevel",
                                 "BanEvasion",
                                 "BanPeons",
                                 "BanUnderLevel",
                                 "BotOwner",
                                 "CDKey",
                                 "ChannelPassword",
                                 "ChannelPasswordDelay",
                                 "ClientBans",
                                 "DisableMP3Commands",
                                 "DoScroll",
                                 "FlashOnEvents",
                                 "GreetMsg",
                                 "HashFilePath",
                                 "HomeChannel",
                                 "IPBans",
                                 "KickOnYell",
                                 "LODKey",
                                 "LoadMode",
                                 "LockChat",
                                 "LogCommands",
                                 "LogDBActions",
                                 "Logging",
                                 "MaxLogfileSize",
                                 "NoAutocompletion",
                                 "NoColoring",
                                 "NoTray",
                                 "Password",
                                 "PlugBan",
                                 "Product",
                                 "ProxyIP",
                                 "ProxyIsSocks5",
                                 "ProxyPort",
                                 "QuietTime",
                                 "ReconnectDelay",
                                 "ScriptMessageVeto",
                                 "SecondsToIdle",
                                 "Server",
                                 "ShowOfflineFriends",
                                 "Spoof",
                                 "TSSetting",
                                 "Trigger",
                                 "UseBackupChan",
                                 "UseGreet",
                                 "UseProxy",
                                 "UseRealm",
                                 "UseUDP",
                                 "Username",
                                 "UsingPacketFList",
                                 "WhisperCmds",
                                 "WhisperGreet"};
    std::string list;
    // Quotes and comma-separates each name so the list becomes a JavaScript array literal in the
    // body.
    for (const std::string& n : names) list += (list.empty() ? "'" : ", '") + n + "'";
    // Some ini keys reach BotVars under other names: Proxy as ProxyIP, [Ops] Password and
    // PassDelay as ChannelPassword and ChannelPasswordDelay, and IdleTime 120000 as SecondsToIdle
    // 120.
    ObjectsBot b("var names = [" + list +
                     "];\n"
                     "return names.map(function (n) { return n + '=' + BotVars[n]; }).join(' ');",
                 Options{"Proxy=10.1.2.3\r\nProxyPort=1080\r\nFilterColor=1\r\nLogging=True\r\n"
                         "[Ops]\r\nPassword=opensesame\r\nPassDelay=20\r\nBotBan=True\r\n"
                         "[GreetIdle]\r\nIdleTime=120000\r\n[Clan]\r\nLevelBan=300\r\n"});
    // HashFilePath is the bot's directory followed by /star/, so the expected string is built
    // around it.
    const std::string root = b.h.dir.path().string();
    EXPECT_EQ(
        b.run(),
        "AutofilterMS=200 BNLS=false BNLSServer=bnls.quarvel.net BackupChan= BanD2UnderLevel=0 "
        "BanEvasion=true BanPeons=0 BanUnderLevel=255 BotOwner= CDKey=1234567890123 "
        "ChannelPassword=opensesame ChannelPasswordDelay=20 ClientBans=0 DisableMP3Commands=0 DoScroll=true "
        "FlashOnEvents=0 GreetMsg= HashFilePath=" +
            root +
            "/star/ HomeChannel= IPBans=false KickOnYell=0 LODKey= LoadMode=false LockChat=false "
            "LogCommands=0 LogDBActions=0 Logging=true MaxLogfileSize=0 NoAutocompletion=true "
            "NoColoring=true NoTray=0 Password=secret PlugBan=true Product=RATS ProxyIP=10.1.2.3 "
            "ProxyIsSocks5=0 ProxyPort=1080 QuietTime=0 ReconnectDelay=0 ScriptMessageVeto=0 "
            "SecondsToIdle=120 Server=10.0.0.1 ShowOfflineFriends=true Spoof=false TSSetting=1 Trigger=! "
            "UseBackupChan=0 UseGreet=true UseProxy=false UseRealm=0 UseUDP=0 Username=QuarvelBot "
            "UsingPacketFList=0 WhisperCmds=false WhisperGreet=0");
}

// Every host-environment name in the list is undefined on the global object, which the non-strict
// function's this gives; import statements and import() calls both make their files fail to load,
// listed here in name order.
TEST(ScriptSandbox, NothingBeyondTheLanguageAndTheBotsObjects) {
    ObjectsBot b(
        "var names = ['Qt', 'XMLHttpRequest', 'require', 'console', 'print', 'gc', 'importScripts', "
        "'process',\n"
        "             'readFile', 'File', 'qsTr', 'Worker', 'fetch'];\n"
        "var global = (function () { return this; })();\n"
        "return names.map(function (n) { return n + ':' + typeof global[n]; }).join(' ');");
    EXPECT_EQ(b.run(),
              "Qt:undefined XMLHttpRequest:undefined require:undefined console:undefined print:undefined "
              "gc:undefined importScripts:undefined process:undefined readFile:undefined File:undefined "
              "qsTr:undefined Worker:undefined fetch:undefined");

    // Module imports, static or dynamic, do not even load.
    ScriptBot imports({{"static.txt", "import x from '/etc/passwd';\n"},
                       {"dynamic.txt", "var p = import('/etc/passwd');\n"}});
    std::vector<std::string> failed;
    for (const std::string& l : imports.h.view.texts())
        if (l.rfind("Error Loading VBScript File(", 0) == 0) failed.push_back(l.substr(0, l.find(')') + 1));
    EXPECT_THAT(failed, ElementsAre("Error Loading VBScript File(dynamic.txt)",
                                    "Error Loading VBScript File(static.txt)"));
}

// The body closes the ParseCommand function early and opens Got, so Got becomes a function of
// probe.txt and the download answers land in the module that asked. A file: URL is refused with
// false, an upper-case HTTPS scheme is accepted, and only the two accepted requests are pending,
// each with a 5000 ms timeout.
TEST(ScriptInet, DownloadsEndInTheCallingModule) {
    ObjectsBot b(
        "return [scInet.OpenURL('http://example.test/a.txt', 'Got'), scInet.OpenURL('file:///etc/passwd', "
        "'Got'),\n"
        "        scInet.OpenURL('HTTPS://example.test/big', 'Got'), scInet.StillExecuting].join(' ');\n"
        "}\n"
        "function Got(text, ok) { AddChat(65280, 'got ' + ok + ' [' + text + ']');");
    EXPECT_EQ(b.run(), "true false true true");
    ASSERT_EQ(b.h.http.pending.size(), 2u);
    EXPECT_EQ(b.h.http.pending[0].timeoutMs, 5000);
    b.h.http.answer({true, "hello"});
    // A body one byte over kMaxBytes reaches Got as false with empty text, though the download
    // itself succeeded.
    b.h.http.answer({true, std::string(ScriptInet::kMaxBytes + 1, 'x')});
    EXPECT_TRUE(containsInOrder(b.coloured(), {{{"got true [hello]", Green}}, {{"got false []", Green}}}));

    // A reload drops what the old scripts were waiting for.
    b.h.bot.inputLine("/probe");
    const int cancelsBefore = b.h.http.cancels;
    b.h.bot.inputLine("/rs");
    EXPECT_EQ(b.h.http.cancels, cancelsBefore + 2);
}

// While VBScripting is off Bob's talk shows but no script hears it, and turning it on loads the
// files again. The /again answer is shown only after the reload lines, and /deeper, which makes
// the command call back into itself, is refused with a message instead of raising
// Event_ParseCommand.
TEST(ScriptCommands, VbscriptSwitchesAndReloadsAndScriptsMayReloadThemselves) {
    ScriptBot b(std::map<std::string, std::string>{
        {"a.txt",
         "function Event_Usertalk(name, flags, text) { AddChat(65280, 'heard ' + text); }\n"
         "function Event_ParseCommand(word) {\n"
         "  if (word == 'again') { BotCommand('/rs', myUsername, true); return 'reload asked'; }\n"
         "  if (word == 'deeper') { BotCommand('/deeper', myUsername, true); return; }\n"
         "}\n"}});
    b.enterChat();
    b.mark();
    b.h.bot.inputLine("/vbscript off");
    b.event(5, 0, 0, "Bob", "unheard");
    b.h.bot.inputLine("/vbscript on");
    b.h.clock.advance(5000);
    b.event(5, 0, 0, "Bob", "heard again");
    b.h.bot.inputLine("/again");  // reloads once the script has returned
    b.h.bot.inputLine("/deeper");
    EXPECT_THAT(
        b.lines(),
        ElementsAre("VBScripting disabled.", "<Bob>unheard", "Script files loaded: a.txt (1 scripts)",
                    "VBScripting enabled.", "<Bob>heard again", "heard heard again", "Script files reloaded.",
                    "Script files loaded: a.txt (1 scripts)", "reload asked",
                    "Scripts call back into the bot too deeply; Event_ParseCommand was not raised."));
}

// start counts from 1 and text before it is dropped, count -1 means no limit, compare 1 ignores
// case, and a replacement is not searched again, so 'aa' becomes 'aaaa'; for example start 3 on
// 'a-b-c' keeps 'b-c' and gives 'b+c'.
TEST(DoReplace, BehavesLikeTheCommonReplaceFunction) {
    struct Case {
        const char* name;
        std::string expression, find, replace;
        int32_t start, count, compare;
        std::string expected;
    };
    const Case cases[] = {
        {"all occurrences", "a-b-c", "-", "+", 1, -1, 0, "a+b+c"},
        {"text before start is dropped", "a-b-c", "-", "+", 3, -1, 0, "b+c"},
        {"count limits replacements", "a-b-c", "-", "+", 1, 1, 0, "a+b-c"},
        {"count zero replaces nothing", "a-b-c", "-", "+", 2, 0, 0, "-b-c"},
        {"binary compare keeps case", "Abc abc", "a", "x", 1, -1, 0, "Abc xbc"},
        {"text compare ignores case", "Abc abc", "A", "x", 1, -1, 1, "xbc xbc"},
        {"empty find leaves the text", "abc", "", "x", 2, -1, 0, "bc"},
        {"empty replace removes", "a-b-c", "-", "", 1, -1, 0, "abc"},
        {"start past the end", "abc", "a", "x", 4, -1, 0, ""},
        {"replacement holding the find", "aa", "a", "aa", 1, -1, 0, "aaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DoReplace(c.expression, c.find, c.replace, c.start, c.count, c.compare), c.expected);
    }
    // A start of 0, a count below -1 and a compare mode other than 0 or 1 each throw
    // ScriptFailure.
    for (auto bad : {std::tuple{0, -1, 0}, std::tuple{1, -2, 0}, std::tuple{1, -1, 2}}) {
        const auto [start, count, compare] = bad;
        EXPECT_THROW((void)DoReplace("abc", "b", "x", start, count, compare), ScriptFailure);
    }
}

}  // namespace
}  // namespace quarvel::test
