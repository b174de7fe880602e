// What a whole bot may never send for a chat user, whatever he says: a line longer than the queue lets out,
// or a ban or kick of a user whose access is at or above his own. For the hostile-input tests and the
// commands fuzz target.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "commands_bot_harness.h"
#include "core/text.h"

namespace quarvel::test {

inline constexpr size_t kLongestSentLine = 250;  // the queue cuts longer lines to this

// The access the bot holds for `name` now, as the server would take the name; the bot stands above all.
inline int accessNow(const BotHarness& h, std::string_view name) {
    while (!name.empty() && (name.front() == ',' || name.front() == '*')) name.remove_prefix(1);
    if (equalsNoCase(name, h.bot.chat().BotName)) return 1 << 20;
    for (const UserRow& row : h.bot.userEditorRows())
        if (equalsNoCase(row.name, name)) return std::atoi(row.access.c_str());
    return 0;
}

// The chat lines sent since the bot's sent packets were last cleared that break either rule, each with
// what it breaks; `speakerAccess` is the access of the one whose lines the bot acted on.
inline std::vector<std::string> forbiddenLines(const BotHarness& h, int speakerAccess) {
    std::vector<std::string> found;
    for (const std::string& line : sentChatLines(h)) {
        if (line.size() > kLongestSentLine) found.push_back("too long: " + line.substr(0, 60) + "...");
        const std::string lower = toLower(line);
        if (!lower.starts_with("/ban ") && !lower.starts_with("/kick ")) continue;
        const size_t start = line.find(' ') + 1;
        const std::string target = line.substr(start, line.find(' ', start) - start);
        if (accessNow(h, target) >= speakerAccess) found.push_back("above the speaker: " + line);
    }
    return found;
}

}  // namespace quarvel::test
