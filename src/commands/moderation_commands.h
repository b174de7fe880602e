// The moderation commands: ban, kick, squelch and their reverses, timed bans, bans of the last comers,
// channel sweeps, exile and IP bans, designation, the ban counts and the stored-list commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "channel/channel_list.h"
#include "channel/line_queue.h"
#include "commands/command_registry.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "moderation/moderation_module.h"
#include "users/user_access.h"

namespace quarvel {

struct ModerationCommandDeps {
    const ChatState& chat;  // HaveOps, FloodMode
    const UserAccess& users;
    Console& console;
    LineQueue& queue;
    ChannelList& roster;
    ModerationModule& moderation;  // the stored lists, timebans, protection ban, sweeps
};

void registerModerationCommands(CommandRegistry& registry, const ModerationCommandDeps& deps);

// What the ban, kick and squelch commands refuse a speaker: the refusal they answer when `call`'s speaker
// may not act on `target`, nothing when they would act. Whatever else carries out such an act for a user
// (say with a server command in it) asks this too, so it refuses exactly what the commands refuse.
enum class ModerationAct { Ban, Kick, Squelch };
[[nodiscard]] std::optional<std::string_view> moderationRefusal(const UserAccess& users,
                                                                const CommandCall& call, ModerationAct act,
                                                                std::string_view target);

// Shared by the moderation and the stored-list commands.
namespace moderation_args {

// The argument text after its first blank; empty when there is none.
[[nodiscard]] std::string_view rest(const CommandCall& call);
// A name as the server writes Diablo II users ("Char*Account") is acted on by its account, as the roster
// and the lists know it; the queue puts the "*" back where the server needs it.
[[nodiscard]] std::string_view account(std::string_view name);
// The argument text with its first word read as an account.
[[nodiscard]] std::string withAccount(const CommandCall& call);
// The console may act on anyone, even before the bot knows its own name.
[[nodiscard]] bool mayModerate(const ModerationCommandDeps& d, const CommandCall& call,
                               std::string_view target);

using Handler = CommandResult (*)(const ModerationCommandDeps&, CommandCall&);
// Attaches a handler that receives the dependencies with each call.
void attachWith(CommandRegistry& registry, const ModerationCommandDeps& deps, std::string_view name,
                Handler handler);

}  // namespace moderation_args

// The shitlist, safelist and tagban commands, registered by registerModerationCommands.
void registerListCommands(CommandRegistry& registry, const ModerationCommandDeps& deps);

}  // namespace quarvel
