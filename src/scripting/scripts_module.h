// The scripting subsystem facing the rest of the bot: the script host in the bot's lifecycle, the chat
// events and the command hook it raises, and the run-time VBScripting switch that load mode and the flood
// protection pause. The objects scripts see are added by ScriptObjects, built once the parts they reach
// exist.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "channel/later_subsystems.h"
#include "channel/script_switch.h"
#include "commands/script_commands.h"
#include "core/module.h"
#include "scripting/script_class.h"
#include "scripting/script_host.h"

namespace quarvel {

class ScriptsModule final : public Module, public ScriptEvents, public ScriptSwitch, public ScriptCommands {
  public:
    struct Deps {
        ScriptEngine& engine;
        Console& console;
        BotSettings& settings;
        const BotFolder& folder;
        const Clock& clock;
    };
    explicit ScriptsModule(const Deps& deps);

    // Start-up and "&Reload".
    void load() override { LoadScripts(); }

    void LoadScripts();
    // The owner pressed Enter on `text`: whether it is still to be sent; scripts may replace the text.
    [[nodiscard]] bool PressedEnter(std::string& text) { return host_.raisePressedEnter(text); }

    // ScriptEvents
    void raise(std::string_view event, const std::vector<ScriptArg>& args) override;
    [[nodiscard]] bool raiseUserJoins(const std::vector<ScriptArg>& args, bool joinOpen) override;
    void setBotFlags(uint32_t flags) override { data_.BotFlags = flags; }

    // ScriptSwitch: scripts stay loaded while switched off.
    // A pause, not the owner's switch: settings.ini keeps the owner's value meanwhile.
    void setScriptingOn(bool on) override;

    // ScriptCommands
    [[nodiscard]] CommandResult commandEvent(const CommandCall& call) override;

    // For ScriptObjects, while the bot is built: an object made known at every load, and work to do before
    // each load (a load discards every script's pending work).
    void addObject(std::string name, ScriptObject& object, bool membersGlobal);
    void beforeEachLoad(std::function<void()> work) { beforeLoad_.push_back(std::move(work)); }

    [[nodiscard]] ScriptClassData& classData() { return data_; }
    [[nodiscard]] ScriptHost& host() { return host_; }

  private:
    Deps d_;
    ScriptClassData data_;
    std::vector<ScriptHost::KnownObject> objects_;
    std::vector<std::function<void()>> beforeLoad_;
    ScriptHost host_;
};

}  // namespace quarvel
