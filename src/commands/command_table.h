// Every command the bot knows: its words, its family and the access it needs. Handlers are attached to
// these rows by name (command_registry.h); a row without a handler is a word no family takes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvel {

// The families in the order the parser offers a command to them.
enum class Family { Moderation, General, Extras, ChatMedia };

struct CommandAccess {
    enum class Kind {
        Anyone,                // no minimum at all, not even 0
        Level,                 // at least `level`
        CommandLevel,          // at least the AccessCommandLevel setting
        LevelAndCommandLevel,  // at least `level` and at least the AccessCommandLevel setting
        ConsoleOnly,           // the speaker is the bot's own name
    };
    Kind kind = Kind::Level;
    int16_t level = 0;

    [[nodiscard]] static constexpr CommandAccess anyone() { return {Kind::Anyone, 0}; }
    [[nodiscard]] static constexpr CommandAccess atLeast(int16_t level) { return {Kind::Level, level}; }
    [[nodiscard]] static constexpr CommandAccess commandLevel() { return {Kind::CommandLevel, 0}; }
    [[nodiscard]] static constexpr CommandAccess atLeastAndCommandLevel(int16_t level) {
        return {Kind::LevelAndCommandLevel, level};
    }
    [[nodiscard]] static constexpr CommandAccess consoleOnly() { return {Kind::ConsoleOnly, 0}; }
    bool operator==(const CommandAccess&) const = default;
};

struct CommandRow {
    Family family;
    // The command's name first, then its aliases, separated by single blanks.
    std::string_view words;
    CommandAccess access;
    // The argument is a password or a key: from the console it never goes to the server as typed.
    bool secretArgument = false;

    // The first word, by which handlers are attached.
    [[nodiscard]] constexpr std::string_view name() const { return words.substr(0, words.find(' ')); }
};

// The whole table, families in offering order, rows in matching order within each family.
[[nodiscard]] std::span<const CommandRow> commandTable();

}  // namespace quarvel
