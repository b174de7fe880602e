// The channel subsystem facing the rest of the bot: the roster and its view, the outgoing queue, greet and
// idle. The chat event handlers work on these parts; the Bot builds them once every subsystem they call
// exists.
#pragma once

#include <memory>
#include <string>

#include "bnet/chat_connection.h"
#include "bnet/connection_facts.h"
#include "channel/channel_list.h"
#include "channel/channel_state.h"
#include "channel/greeter.h"
#include "channel/later_subsystems.h"
#include "channel/outgoing_queue.h"
#include "channel/roster_view.h"
#include "channel/script_switch.h"
#include "core/module.h"
#include "core/ports/timers.h"
#include "core/settings.h"
#include "users/user_access.h"

namespace quarvel {

class ChannelModule : public Module {
  public:
    struct Deps {
        Timers& timers;
        const Clock& clock;
        Console& console;
        BotSettings& settings;
        Settings& settingsFile;
        const IniFiles& ini;
        const BotConfig& config;
        ChatState& chat;
        ChatConnection& chatConnection;
        RosterViewSink& rosterSink;
        ScriptSwitch& scriptSwitch;
        const RankGreetings& ranks;
        std::string versionText;  // "v1.9.0"
        OutgoingQueue::RandomSource random;
    };
    explicit ChannelModule(const Deps& deps);
    ~ChannelModule() override;

    // The parts the chat event handlers, the protection features and the commands work on.
    [[nodiscard]] OutgoingQueue& queue() { return queue_; }
    [[nodiscard]] ChannelList& roster() { return roster_; }
    [[nodiscard]] RosterView& view() { return view_; }
    [[nodiscard]] Greeter& greeter() { return greeter_; }
    [[nodiscard]] ChannelState& state() { return state_; }
    [[nodiscard]] const ChannelList& roster() const { return roster_; }
    [[nodiscard]] const ChannelState& state() const { return state_; }

    // The connection ended: the roster and its view are emptied and the heading shows the program's name.
    void disconnected() override;
    void stop() override;

  private:
    ChannelState state_;
    OutgoingQueue queue_;
    RosterView view_;
    ChannelList roster_;
    Greeter greeter_;
    std::unique_ptr<Timer> IdleTimer_;
};

}  // namespace quarvel
