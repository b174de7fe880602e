// The parser on fakes: a user table, a recording queue and console, and a test family attached to real
// rows of the command table that records every call it receives.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../channel/recording_queue.h"
#include "../core/console_harness.h"
#include "commands/command_dispatch.h"
#include "commands/command_registry.h"
#include "core/text.h"

namespace quarvel::test {

// Levels by lower-cased name; the bot's own name has 999 as in the user database.
struct TableUsers : UserAccess {
    explicit TableUsers(const ChatState& chat) : chat(chat) {}
    int GetAccess(std::string_view name) const override {
        if (!chat.BotName.empty() && equalsNoCase(name, chat.BotName)) return 999;
        const auto it = levels.find(toLower(name));
        return it == levels.end() ? 0 : it->second;
    }
    bool CanModerate(std::string_view, std::string_view) const override { return false; }
    std::string GetUserFlags(std::string_view) const override { return {}; }
    std::string GetUserRank(std::string_view) const override { return {}; }
    const ChatState& chat;
    std::map<std::string, int> levels;
};

struct RecordingScriptCommands : ScriptCommands {
    CommandResult commandEvent(const CommandCall& call) override {
        asked.push_back(call.word);
        return call.word == answerWord ? answer : kNotTaken;
    }
    std::vector<std::string> asked;
    std::string answerWord;
    CommandResult answer;
};

// One handler call as "word(args) speaker access", with " console" and " echo" when they apply.
inline std::string describe(const CommandCall& c) {
    return c.word + "(" + c.args + ") " + c.speaker + " " + std::to_string(c.access) +
           (c.fromConsole ? " console" : "") + (c.consoleEcho ? " echo" : "");
}

struct ParserHarness : ConsoleHarness {
    BotConfig config;
    ChatState chat;
    TableUsers users{chat};
    RecordingQueue queue;
    RecordingScriptCommands scripts;
    CommandRegistry registry{settings};
    CommandDispatch parser{{settings, config, chat, users, console, queue, scripts, registry}};
    std::vector<std::string> calls;

    ParserHarness() {
        config.trigger = "!";
        chat.BotName = "Quarvel";
        users.levels = {{"owner", 100}, {"mod", 60}, {"friend", 20}, {"low", 10}, {"sunk", -5}};
        const CommandResult usersLines = CommandResult::fromLines({"Users: a, b", "", "Users: c"});
        answer("ban", kSilent);                                          // M, 60
        answer("kick", "kicked");                                        // M, 50
        answer("getpass", "Current Password: [tulip]", /*force=*/true);  // M, 70
        answer("ver", "Quarvel v1.9.0 (Tamsel Edition)");                // G, 20
        answer("users", usersLines);                                     // G, 40
        answer("inbox", "You have no mail.", /*force=*/true);            // G, anyone
        answer("clearmsgs", "Cleared *0* read messages.");               // G, anyone
        answer("createclan", "Clan creation started.");                  // G, console only
        answer("crank", "crank");                                        // G, AccessCommandLevel
        answer("mail", kNotTaken);                                       // G, 20: a missing argument
        answer("time", "Current time: {14:03:22 - 11/12/2026}");         // X, 20
        answer("greet", "/me waves");                                    // X, 70
        answer("say", kSilent);                                          // F, 20
        registry.attach("ping", [this](CommandCall& c) {                 // X, 20: echoes the speaker's word
            calls.push_back(describe(c));
            return std::string(c.wordAt(0)) + " had a ping of 16ms at logon.";
        });
        registry.attach("cinfo", [this](CommandCall& c) -> CommandResult {  // G, 20: fails half-way
            calls.push_back(describe(c));
            throw std::out_of_range("word 1");
        });
    }

    void answer(std::string_view name, CommandResult text, bool force = false) {
        registry.attach(name, [this, text, force](CommandCall& c) {
            calls.push_back(describe(c));
            if (force) c.forceWhisper = true;
            return text;
        });
    }

    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
};

}  // namespace quarvel::test
