// The moderation commands behind the real parser, on the real moderation module, stored lists, roster and
// user database, with a recording protection queue. Answers are whispered (WhisperCmds) so they stand apart
// from the lines the commands queue themselves.
#pragma once

#include <string>
#include <vector>

#include "../channel/roster_harness.h"
#include "../moderation/moderation_fakes.h"
#include "commands/command_dispatch.h"
#include "commands/moderation_commands.h"
#include "moderation/moderation_module.h"
#include "users/user_database.h"

namespace quarvel::test {

// Members are built in declaration order, and each brace-initializer uses only members above it or
// the ConsoleHarness base, which is built first: users needs lists, roster needs rosterView,
// moderation and parser need nearly everything. Moving a field above something it takes would hand
// its constructor a reference to an object not yet built.
struct ModerationCommandsHarness : ConsoleHarness {
    ChatState chat;
    BotConfig config;
    FakeProtectionQueue queue;
    StoredLists lists{console, folder};
    UserDatabase users{chat, console, folder, lists};
    FakeLoadMode loadMode;
    RecordingSink sink;
    RosterView rosterView{chat, sink};
    ChannelList roster{settings, chat, console, loadMode, rosterView};
    ChannelState channel;
    ModerationModule moderation{
        {clock, clock, console, settings, config, chat, channel, queue, roster, lists, users}};
    NoScriptCommandsYet scripts;
    CommandRegistry registry{settings};
    CommandDispatch parser{{settings, config, chat, users, console, queue, scripts, registry}};

    ModerationCommandsHarness() {
        chat.BotName = "QuarvelBot";
        chat.HaveOps = true;
        config.trigger = "!";
        settings.WhisperCmds = true;
        clock.setTick(100000);
        // Seven users from 100 down to 50. Mod and Peer share level 60, and Sixtynine sits one
        // below Senior's 70, so equal-level and just-below cases need no extra setup.
        for (const auto& [name, level] :
             std::initializer_list<std::pair<const char*, int16_t>>{{"Owner", 100},
                                                                    {"Boss", 80},
                                                                    {"Senior", 70},
                                                                    {"Sixtynine", 69},
                                                                    {"Mod", 60},
                                                                    {"Peer", 60},
                                                                    {"Helper", 50}})
            users.SetUser(name, level, "", "");
        // Registration runs in the constructor body, after every member, moderation included, is
        // fully built.
        registerModerationCommands(registry, {chat, users, console, queue, roster, moderation});
    }

    void say(const std::string& speaker, const std::string& text) {
        // A spoken line goes through the parser with the console flag false and the speaker's
        // name; type() passes an empty speaker and true.
        parser.ParseCommand(text, speaker, false);
    }
    void type(const std::string& text) { parser.ParseCommand(text, "", true); }
    // Adds a roster entry with the fixed values 20, "STAR" and empty strings; only the name and
    // flags vary, and the result of add is dropped.
    void present(const std::string& name, uint32_t flags = 0) {
        (void)roster.add(name, 20, "", "STAR", flags, "");
    }

    // Everything that left by the queue's three ways: "text@priority", "ban queue: text", "direct: text".
    std::vector<std::string> sent() const {
        // Lines are grouped by path (queued lines, then the ban queue, then direct), so order is
        // kept within each path but not across them.
        std::vector<std::string> out;
        for (const Queued& q : queue.lines) out.push_back(q.text + "@" + std::to_string(q.priority));
        for (const std::string& b : queue.bans) out.push_back("ban queue: " + b);
        for (const std::string& b : queue.direct) out.push_back("direct: " + b);
        return out;
    }
    std::vector<std::string> takeSent() {
        std::vector<std::string> out = sent();
        // Clearing the queue means the next takeSent reports only what was sent after this call.
        queue.clear();
        return out;
    }
    // Lines shown on the console view, with timestamps stripped so tests can compare them exactly.
    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
};

using Sent = std::vector<std::string>;

}  // namespace quarvel::test
