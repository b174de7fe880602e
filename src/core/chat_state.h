// What the bot knows of its own place in chat, shared by the logon, the channel and the commands.
#pragma once

#include <string>

namespace quarvel {

struct ChatState {
    bool ChatReady = false;     // the server confirmed entering chat; lines may be sent
    bool JustLoggedOn = false;  // set by the join request after a logon, cleared by the first channel event
    std::string BotName;
    std::string CurrentChannel;
    std::string RealmName;
    std::string War3RealmName;
    bool HaveOps = false;
    // The run-time flood protection level (0, 1 or 2), set by the flood protection and read by the queue,
    // greets and the event handlers; it does not survive a restart.
    int FloodMode = 0;
};

}  // namespace quarvel
