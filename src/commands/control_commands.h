// The bot control commands: moving between channels, the trigger and the profile's account, restarting
// and ending the program, clearing the queue and the console, and the main window.
#pragma once

#include <functional>
#include <string_view>

#include "channel/line_queue.h"
#include "commands/command_registry.h"
#include "core/bot_config.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/desktop.h"
#include "core/profiles.h"

namespace quarvel {

// What the control commands ask of the program around them.
struct BotControls {
    // SID_JOINCHANNEL and SID_LEAVECHAT at once, bypassing the queue.
    std::function<void(std::string_view channel)> joinChannel;
    std::function<void()> leaveChat;
    std::function<void()> clearQueues;  // the line queue and the ban queue
    std::function<void()> reconnect;    // the main window's connect operation
    std::function<void()> quit;         // close the main window and end the program
    std::function<void()> hideWindow;
    std::function<void()> showWindow;
};

struct ControlCommandDeps {
    const ChatState& chat;    // CurrentChannel
    const BotConfig& config;  // the home channel
    Profiles& profiles;       // the profile keys, changed in BotConfig and written at once
    LineQueue& queue;         // "/j"
    Console& console;         // cls
    Desktop& desktop;         // minimize, restore
    BotControls controls;
};

void registerControlCommands(CommandRegistry& registry, const ControlCommandDeps& deps);

}  // namespace quarvel
