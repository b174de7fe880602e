// The chat event handlers on fakes: a connection on in-memory sockets logged into chat, the real roster,
// view, user database and greeter, and recording stand-ins for the queue and the later subsystems.
#pragma once

#include "../bnet/connection_harness.h"
#include "channel/chat_dispatch.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "recording_queue.h"
#include "roster_harness.h"
#include "users/user_database.h"

namespace quarvel::test {

// Records each parsed command as "speaker: text", with " (console)" added for console input;
// maskSecrets returns the text unchanged.
struct RecordingCommands : CommandParser {
    void ParseCommand(const std::string& text, const std::string& speaker, bool console) override {
        parsed.push_back(speaker + ": " + text + (console ? " (console)" : ""));
    }
    std::string maskSecrets(const std::string& text) const override { return text; }
    std::vector<std::string> parsed;
};

struct RecordingLastSeen : LastSeen {
    // Keeps every name touched, in call order, duplicates included.
    void TouchLastSeen(const std::string& name) override { touched.push_back(name); }
    std::vector<std::string> touched;
};

struct CountingMail : Mail {
    // Records each name asked about and answers the fixed unread count that a test may set.
    int CountUnreadMail(const std::string& lowerName) override {
        asked.push_back(lowerName);
        return unread;
    }
    int unread = 0;
    std::vector<std::string> asked;
};

struct RecordingScripts : ScriptEvents {
    // Only the event name is kept; the arguments are ignored.
    void raise(std::string_view event, const std::vector<ScriptArg>&) override { events.emplace_back(event); }
    bool raiseUserJoins(const std::vector<ScriptArg>&, bool joinOpen) override {
        events.emplace_back("Event_UserJoins");
        // A join is reported open only when the caller passes joinOpen and the test has not set
        // closeJoins.
        return joinOpen && !closeJoins;
    }
    void setBotFlags(uint32_t flags) override { botFlags = flags; }
    std::vector<std::string> events;
    bool closeJoins = false;
    uint32_t botFlags = 0;
};

// No game codes: every whisper is an ordinary one.
struct NoGame : GameWhispers {
    bool handleWhisper(const std::string&, const std::string&) override { return false; }
};

// The harness is itself the ChatEventHandler given to the connection, and it forwards each event
// to the real dispatcher.
struct ChannelHarness : ConsoleHarness, ChatEventHandler {
    // Members are constructed in declaration order, so every member named in a braced initializer
    // below is declared above its user; moving one lower would hand over a member that is not yet
    // constructed.
    FakeTransport bnet, bnls;
    BotConfig config;
    ChatState chat;
    keyhash::KeyHashLibrary keys;
    FakeHostLookup lookups;
    RecordedEvents session;
    // Passing *this here routes every chat event that the connection parses back through
    // onChatEvent to the dispatcher.
    ConnectionManager connection{{bnet, bnls, clock, clock, console, desktop, settings, config, chat, keys,
                                  folder, lookups, *this, session}};
    IniFiles ini{folder};
    Settings settingsFile{settings, folder, ini, console, desktop};
    ChannelState state;
    RecordingQueue queue;
    FakeLoadMode loadMode;
    RecordingSink sink;
    RosterView rosterView{chat, sink};
    ChannelList roster{settings, chat, console, loadMode, rosterView};
    NoSafelistYet safe;
    UserDatabase users{chat, console, folder, safe};
    NoModerationYet moderation;
    NoChannelPasswordYet password;
    RecordingCommands commands;
    RecordingLastSeen lastSeen;
    CountingMail mail;
    RecordingScripts scripts;
    NoGame game;
    NoClanYet clan;
    NoRanksYet ranks;
    // The same version string is also passed to the dispatcher, so the two agree.
    Greeter greeter{settings, settingsFile, chat, state, clock, queue, ranks, "v1.9.0"};
    ChatDispatcher dispatcher{{console,  clock,      desktop, settings, chat,  state,      connection,
                               roster,   rosterView, queue,   greeter,  users, moderation, password,
                               commands, lastSeen,   mail,    scripts,  game,  clan,       "v1.9.0"}};

    void onChatEvent(const ChatEvent& e) override { dispatcher.onChatEvent(e); }
    void OnEnterChat(uint32_t s, const std::string& u, const std::string& st, const std::string& a) override {
        dispatcher.OnEnterChat(s, u, st, a);
    }

    // Connected and in chat as "QuarvelBot", in the channel "Op QuarvelBot", the view cleared.
    ChannelHarness() {
        useTestAccount(config, "useast.example.net", /*usebnls=*/false);
        writeStarcraftFiles(dir);
        // Connect, the injected connection and the injected 0x0A reply with the bot's names have
        // to come in this order before the channel event can be parsed.
        connection.Connect();
        bnet.injectConnected();
        bnet.injectData(bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot")));
        // Event id 7 with an empty name carries the channel name "Op QuarvelBot" as its text.
        event(7, 0, 0, "", "Op QuarvelBot");
        // Clearing the view, the queue and the script events afterwards lets tests see only what
        // their own events cause.
        console.clearView();
        queue = RecordingQueue{};
        scripts.events.clear();
    }
    void event(uint32_t id, uint32_t flags, uint32_t ping, const std::string& name, const std::string& text) {
        // The event body is id, flags and ping as dwords, twelve zero bytes, then the name and the
        // text each passed through nt.
        bnet.injectData(
            bncs(0x0F, dword(id) + dword(flags) + dword(ping) + std::string(12, '\0') + nt(name) + nt(text)));
    }
    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
    std::vector<std::string> rosterNames() const {
        std::vector<std::string> n;
        // Names come in roster order, as stored, not as spelled in the latest event.
        for (const ChannelUser& u : roster.users()) n.push_back(u.Username);
        return n;
    }
};

}  // namespace quarvel::test
