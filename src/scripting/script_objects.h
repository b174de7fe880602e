// The four objects scripts see ("ssc" with its members global, "BotVars", "scTimer", "scInet"), made
// known to the script host at every load.
#pragma once

#include "core/ports/http.h"
#include "core/ports/timers.h"
#include "scripting/bot_vars.h"
#include "scripting/script_class.h"
#include "scripting/script_inet.h"
#include "scripting/script_timer.h"
#include "scripting/scripts_module.h"

namespace quarvel {

class ScriptObjects final : public Module {
  public:
    struct Deps {
        ScriptsModule& scripts;
        ScriptEngine& engine;
        Timers& timers;
        Http& http;
        Console& console;
        LineQueue& queue;
        CommandParser& parser;
        const UserAccess& users;
        const UserTable& userTable;
        const StoredLists& lists;
        const ChannelList& roster;
        const ChatState& chat;
        const BotSettings& settings;
        const BotConfig& config;
        const BotFolder& folder;
        const Clock& clock;
        const LoadModeSwitch& loadMode;
        const ConnectionManager& connection;
    };
    explicit ScriptObjects(const Deps& deps);

    // The program ends: the timer stops and no download completes.
    void stop() override;

  private:
    // A tick of the scripts' timer; a handler that keeps failing is slowed down.
    void tick(ScriptHost& host);

    Console& console_;
    int timerFailures_ = 0;  // ticks in a row that failed
    ScriptClass ssc_;
    SSCBotVars botVars_;
    ScriptTimer timer_;
    ScriptInet inet_;
};

}  // namespace quarvel
