// The composition root: one Bot owns every subsystem and the shared chat state. The program builds one
// with the Qt bindings of the ports; a test builds one with fakes in a temporary folder. Everything a
// front end may ask of it is BotControl.
#pragma once

#include <memory>

#include "app/bot_control.h"

namespace quarvel {

struct BotPorts {
    Clock& clock;
    Timers& timers;
    ConsoleSink& console;
    Desktop& desktop;
    Http& http;
    Transport& bnet;  // the chat server socket
    Transport& bnls;  // the logon server socket
    HostLookup& hostLookup;
    RosterViewSink& roster;  // the user list beside the chat view
    // Standard error in the program: notices that must be seen even when the console cannot be logged.
    std::ostream& errors;
    ScriptEngine& scriptEngine;  // runs the owner's scripts
};

// What a test (or another front end) adds to a bot.
struct BotOptions {
    // Modules that run after the bot's own, in the order given.
    std::vector<Module*> extraModules;
    // The servers' ports; tests point them at loopback servers.
    uint16_t bnetPort = ConnectionManager::kBnetPort;
    uint16_t bnlsPort = ConnectionManager::kBnlsPort;
    // Commands added to the bot's own, e.g. a test's recording handlers.
    std::function<void(CommandRegistry&)> registerCommands = {};
    // The media player the media commands control; none without a desktop session.
    MediaPlayer* mediaPlayer = nullptr;
    // A test of the program's own handling of a failing module asks for it in every build.
    ModuleFaults moduleFaults = kDefaultModuleFaults;
};

// The inside, built before the interface that reaches into it.
struct BotCoreOwner {
    std::unique_ptr<BotCore> inside_;
};

class Bot final : private BotCoreOwner, public BotControl {
  public:
    static constexpr int kVersionMajor = 1;
    static constexpr int kVersionMinor = 9;
    static constexpr int kVersionRevision = 0;
    static constexpr const char* kContactAddress = "quarvel-bot@quarvel.net";

    Bot(const BotPorts& ports, std::filesystem::path folder, BotOptions options = {});
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;
};

}  // namespace quarvel
