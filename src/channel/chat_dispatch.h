// What the bot does with each chat event: the console lines, the roster and its view, the checks of the
// protection features, command parsing, last-seen, greetings and the script events, in the documented order
// of each handler. Also entering chat, the designated heir and the caption on the first channel.
#pragma once

#include <cstdint>
#include <string>

#include "bnet/chat_events.h"
#include "bnet/connection_facts.h"
#include "channel/channel_list.h"
#include "channel/channel_state.h"
#include "channel/greeter.h"
#include "channel/later_subsystems.h"
#include "channel/line_queue.h"
#include "channel/roster_view.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "core/ports/desktop.h"
#include "users/user_access.h"

namespace quarvel {

class ChatDispatcher : public ChatEventHandler {
  public:
    struct Deps {
        Console& console;
        const Clock& clock;
        Desktop& desktop;
        const BotSettings& settings;
        ChatState& chat;
        ChannelState& channel;
        const ConnectionFacts& connection;
        ChannelList& roster;
        RosterView& view;
        QueueControl& queue;
        Greeter& greeter;
        const UserAccess& users;
        Moderation& moderation;
        ChannelPassword& password;
        CommandParser& commands;
        LastSeen& lastSeen;
        Mail& mail;
        ScriptEvents& scripts;
        GameWhispers& game;
        const ClanView& clan;
        std::string versionText;  // "v1.9.0"
    };
    explicit ChatDispatcher(const Deps& deps) : d_(deps) {}

    void onChatEvent(const ChatEvent& event) override;
    void OnEnterChat(uint32_t session, const std::string& uniqueName, const std::string& statstring,
                     const std::string& account) override;

    // Designates `name`, or with an empty name the first roster user with the database flag "D" who is not
    // an operator. False when someone is designated already, the bot has no ops, or nobody fits.
    bool DesignateHeir(const std::string& name);
    [[nodiscard]] bool IsSoleOpOfOwnChannel() const;

  private:
    void userInChannel(const ChatEvent& e);
    void userJoins(const ChatEvent& e);
    void userLeaves(const ChatEvent& e);
    void whisperReceived(const ChatEvent& e);
    void userTalks(const ChatEvent& e);
    void channelEntered(const ChatEvent& e);
    void flagsChanged(const ChatEvent& e);
    void whisperSent(const ChatEvent& e);
    void information(const ChatEvent& e);
    void broadcast(const ChatEvent& e);
    void serverError(const ChatEvent& e);
    void emote(const ChatEvent& e);
    // The guest gate: true when the handler stops before last-seen and the script event.
    [[nodiscard]] bool guestGated(const std::string& name) const;
    void rejoinIfSoleOp();

    Deps d_;
};

}  // namespace quarvel
