/*
 * Media player commands are registered as closures over the deps. Most go through
 * attachPlayerCommand, which first calls FindWinamp and answers the not-loaded text when that
 * fails. Seven plain operations come from a table of member-function pointers with fixed answers,
 * where an empty answer means silence. play, playnum and mp3 have their own bodies. setvol checks
 * its argument before looking for the player, and loadwinamp answers differently when the player
 * is already found.
 */
#include "commands/media_commands.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "core/text.h"

namespace quarvel {
namespace {

constexpr std::string_view kNotLoaded = "Winamp is not loaded.";

// A missing or unreadable number gives 0, so "abc" and "0" look the same here; setvol tells them
// apart by the raw text.
int64_t wholeNumber(std::string_view text) {
    return leadingNumber(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())
        .value_or(0);
}

// Gives, for example, "Current song: <title>  (<position>)/(<length>)", with the three parts taken
// from the player in that order.
std::string currentSongLine(Winamp& w) {
    return "Current song: " + w.GetCurrentSongTitle(false) + "  (" + w.GetCurrentSongPosition() + ")/(" +
           w.GetSongLength() + ")";
}

// A command that needs a running player: the not-loaded answer when there is none.
void attachPlayerCommand(CommandRegistry& registry, const MediaCommandDeps& deps, std::string_view name,
                         std::function<CommandResult(Winamp&, const CommandCall&)> act) {
    // deps is copied and act is moved into the closure, so the registered command does not depend
    // on the caller's objects beyond the references deps holds.
    registry.attach(name, [deps, act = std::move(act)](CommandCall& call) -> CommandResult {
        if (!deps.player.FindWinamp()) return kNotLoaded;
        return act(deps.player, call);
    });
}

// The operations that answer a fixed text, or nothing.
struct SimpleCommand {
    std::string_view name;
    // A no-argument Winamp member, called on the found player through pointer-to-member syntax.
    void (Winamp::*operation)();
    std::string_view answer;  // empty: silent
};
// The table has static storage, so the closures registered below can capture a reference to each
// row.
constexpr SimpleCommand kSimpleCommands[] = {
    {"stop", &Winamp::TrackStop, "Stopped"},
    {"fos", &Winamp::FadeStop, "Fade out stop"},
    {"next", &Winamp::TrackNext, ""},
    {"previous", &Winamp::TrackPrev, ""},
    {"pause", &Winamp::TrackPause, ""},
    {"shuffle", &Winamp::ToggleShuffle, "Shuffle toggled"},
    {"repeat", &Winamp::ToggleRepeat, "Repeat toggled"},
};

}  // namespace

void registerMediaCommands(CommandRegistry& registry, const MediaCommandDeps& deps) {
    for (const SimpleCommand& c : kSimpleCommands) {
        attachPlayerCommand(registry, deps, c.name, [&c](Winamp& w, const CommandCall&) -> CommandResult {
            (w.*c.operation)();
            return c.answer.empty() ? kSilent : CommandResult(c.answer);
        });
    }
    attachPlayerCommand(registry, deps, "play", [](Winamp& w, const CommandCall& call) -> CommandResult {
        // With any argument, the whole argument text, not only its first word, picks the file
        // before play starts.
        if (!call.wordAt(0).empty()) w.winampJumpToFile(call.args);
        w.TrackPlay();
        return "Play started";
    });
    attachPlayerCommand(registry, deps, "playnum", [](Winamp& w, const CommandCall& call) -> CommandResult {
        // A non-number plays number 0.
        w.playNum(wholeNumber(call.wordAt(0)));
        return currentSongLine(w);
    });
    attachPlayerCommand(registry, deps, "mp3",
                        [](Winamp& w, const CommandCall&) -> CommandResult { return currentSongLine(w); });
    // A volume that is not a number is no command at all, whether or not a player runs.
    registry.attach("setvol", [deps](CommandCall& call) -> CommandResult {
        const int64_t volume = wholeNumber(call.args);
        // "setvol abc" parses to 0 but is not "0", so it is left untaken. "setvol 0" sets the
        // volume to 0. This runs before FindWinamp, so a bad volume is untaken even with no
        // player.
        if (call.args.empty() || (volume == 0 && call.args != "0")) return kNotTaken;
        if (!deps.player.FindWinamp()) return kNotLoaded;
        deps.player.SetVolume(volume);
        return "Volume set to: " + std::to_string(volume);
    });
    // Registered directly because it wants the opposite of the player check: a found player
    // answers "Winamp Already Loaded".
    registry.attach("loadwinamp", [deps](CommandCall&) -> CommandResult {
        if (deps.player.FindWinamp()) return "Winamp Already Loaded";
        // A player that fails to start says so in no answer of its own.
        return deps.player.startPlayer(deps.settings.WinampPath) ? CommandResult("Winamp Loaded") : kSilent;
    });
}

}  // namespace quarvel
