/*
 * Keeps a per-family word index and one handler slot per row of the command table, both addressed
 * by row index. The constructor indexes every word of every row, attach fills slots by command
 * name while the bot is built, and offer later looks a word up, checks access and calls that
 * slot's handler. CommandResult's line helpers are defined here too.
 */
#include "commands/command_registry.h"

#include <stdexcept>

namespace quarvel {
namespace {

size_t familyIndex(Family family) { return static_cast<size_t>(family); }

}  // namespace

CommandResult CommandResult::fromLines(std::vector<std::string> lines) {
    CommandResult result;
    for (std::string& line : lines) result.addLine(std::move(line));
    return result;
}

// "a" CR LF "b" gives lines "a" and "b"; "a" CR LF gives "a" and an empty line; an empty text
// gives no lines, so not taken.
CommandResult CommandResult::fromLineEnds(std::string_view text) {
    if (text.empty()) return {};
    CommandResult result;
    for (;;) {
        const size_t end = text.find("\r\n");
        result.addLine(std::string(text.substr(0, end)));
        if (end == std::string_view::npos) return result;
        text.remove_prefix(end + 2);
    }
}

std::string CommandResult::text() const {
    std::string out;
    for (const std::string& line : lines_) {
        // Comparing addresses puts the separator before every line but the first.
        if (&line != &lines_.front()) out += "\r\n";
        out += line;
    }
    return out;
}

// handlers_ starts with one empty slot per table row, so a row's index is also its handler's
// index.
CommandRegistry::CommandRegistry(const BotSettings& settings)
    : settings_(settings), handlers_(commandTable().size()) {
    const auto table = commandTable();
    for (size_t i = 0; i < table.size(); ++i) {
        std::string_view rest = table[i].words;
        while (!rest.empty()) {
            const size_t blank = rest.find(' ');
            // emplace keeps an earlier row: within a family the first matching row wins
            byWord_[familyIndex(table[i].family)].emplace(std::string(rest.substr(0, blank)), i);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
    }
}

void CommandRegistry::attach(std::string_view name, CommandHandler handler) {
    const auto table = commandTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // Only the first row whose name matches gets the handler.
        if (table[i].name() != name) continue;
        if (handlers_[i]) throw std::logic_error("command handler attached twice: " + std::string(name));
        handlers_[i] = std::move(handler);
        return;
    }
    throw std::logic_error("no such command: " + std::string(name));
}

const CommandRow* CommandRegistry::find(Family family, std::string_view word) const {
    const auto& words = byWord_[familyIndex(family)];
    const auto it = words.find(std::string(word));
    return it == words.end() ? nullptr : &commandTable()[it->second];
}

size_t CommandRegistry::indexOf(const CommandRow& row) const {
    // The row must be an element of commandTable(); the pointer difference is its index.
    return static_cast<size_t>(&row - commandTable().data());
}

bool CommandRegistry::hasHandler(const CommandRow& row) const { return bool(handlers_[indexOf(row)]); }

bool CommandRegistry::allows(const CommandRow& row, const CommandCall& call) const {
    using Kind = CommandAccess::Kind;
    switch (row.access.kind) {
        case Kind::Anyone:
            return true;
        case Kind::Level:
            return call.access >= row.access.level;
        case Kind::CommandLevel:
            return call.access >= settings_.AccessCommandLevel;
        case Kind::LevelAndCommandLevel:
            // With a row level of 60 and AccessCommandLevel 70, access 65 passes Level but fails
            // here.
            return call.access >= row.access.level && call.access >= settings_.AccessCommandLevel;
        case Kind::ConsoleOnly:
            // The access number plays no part here; only the speaker being the bot counts.
            return call.speakerIsBot;
    }
    return false;
}

CommandResult CommandRegistry::offer(Family family, CommandCall& call) const {
    const CommandRow* row = find(family, call.word);
    // A refused call reads the same as an unknown word, so the next family may still take it.
    if (!row || !allows(*row, call)) return kNotTaken;
    const CommandHandler& handler = handlers_[indexOf(*row)];
    return handler ? handler(call) : kNotTaken;
}

}  // namespace quarvel
