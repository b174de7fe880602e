// The user and mail commands behind the real parser, on the real user database, rank system and mail box in
// a temporary folder, with a recording queue. Answers go to the channel (WhisperCmds off) unless a command
// forces a whisper.
#pragma once

#include <string>
#include <vector>

#include "../channel/recording_queue.h"
#include "../users/users_harness.h"
#include "commands/command_dispatch.h"
#include "commands/mail_commands.h"
#include "commands/user_commands.h"
#include "users/mail_file.h"
#include "users/mail_store.h"
#include "users/ranks_module.h"

namespace quarvel::test {

// Highest first; the clan map is of no use to the commands.
inline constexpr const char* kCommandRanks =
    "{Chief|100|D|True|}\r\n"
    "{Officer|80||True|}\r\n"
    "{Grunt|40|C|False|}\r\n"
    "{Peon|20||False|}\r\n";

struct UserMailHarness : UsersHarness {
    BotConfig config;
    RecordingQueue queue;
    RanksModule ranksModule{settings, chat, console, folder, db, safelist};
    MailStore mail{clock, console, folder};
    NoScriptCommandsYet scripts;
    CommandRegistry registry{settings};
    CommandDispatch parser{{settings, config, chat, db, console, queue, scripts, registry}};

    UserMailHarness() {
        config.trigger = "!";
        for (const auto& [name, level] : std::initializer_list<std::pair<const char*, int16_t>>{
                 {"Owner", 100}, {"Boss", 80}, {"Mod", 60}, {"Peer", 60}, {"Low", 50}, {"Friend", 20}})
            db.SetUser(name, level, "", "");
        registerUserCommands(registry, {settings, db, ranksModule.ranks()});
        registerMailCommands(registry, {db, mail});
    }

    void useRanks() {
        settings.RanksFile = true;
        dir.write("ranks.txt", kCommandRanks);
        ranksModule.applyRanksFileSetting();
    }
    // The lines queued for what `speaker` said in the channel, as "text@priority".
    std::vector<std::string> say(const std::string& speaker, const std::string& text) {
        queue.lines.clear();
        view.lines.clear();
        parser.ParseCommand(text, speaker, false);
        std::vector<std::string> out;
        for (const QueuedLine& l : queue.lines) out.push_back(l.text + "@" + std::to_string(l.priority));
        return out;
    }
    // The single queued line without its priority; "" when there was not exactly one.
    std::string answer(const std::string& speaker, const std::string& text) {
        const auto lines = say(speaker, text);
        return lines.size() == 1 ? lines.front().substr(0, lines.front().rfind('@')) : std::string();
    }
    void type(const std::string& text) {
        queue.lines.clear();
        view.lines.clear();
        parser.ParseCommand(text, "", true);
    }
    // The user's entry as DescribeUser gives it.
    std::string entry(std::string_view name) const { return db.DescribeUser(name); }
    std::vector<MailRecord> mails() const {
        const std::string bytes = dir.read("mail.dat").value_or("");
        std::vector<MailRecord> out;
        for (size_t i = 0; i < mailCount(bytes); ++i)
            out.push_back(decodeMailRecord(mailRecordBytes(bytes, i)));
        return out;
    }
};

using Lines = std::vector<std::string>;

}  // namespace quarvel::test
