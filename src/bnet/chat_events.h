// Where decoded chat events go: the channel subsystem implements this.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel {

enum class ChatEventId : uint32_t {
    UserInChannel = 1,
    UserJoins = 2,
    UserLeaves = 3,
    WhisperReceived = 4,
    UserTalks = 5,
    Broadcast = 6,  // server-wide announcements and the message of the day
    ChannelEntered = 7,
    FlagsChanged = 9,
    WhisperSent = 10,
    Information = 18,
    Error = 19,
    Emote = 23,
};

struct ChatEvent {
    uint32_t session = 0;  // the connection it came from; events of an ended session are dropped
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t ping = 0;
    std::string name;      // the account name ("Char*Account" gives "Account")
    std::string fullName;  // as the server sent it, for ban commands
    std::string text;
};

class ChatEventHandler {
  public:
    virtual ~ChatEventHandler() = default;
    virtual void onChatEvent(const ChatEvent& event) = 0;
    // The server confirmed entering chat (packet 0x0A); the bot's unique name is already set.
    virtual void OnEnterChat(uint32_t session, const std::string& uniqueName, const std::string& statstring,
                             const std::string& account) = 0;
};

}  // namespace quarvel
