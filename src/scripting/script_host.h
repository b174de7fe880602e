// The script host: loads the scripts folder into the engine, one module per file, and raises the bot's
// events in every module with the result rules of each event.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "core/ports/script_engine.h"

namespace quarvel {

class ScriptHost {
  public:
    // Scripts calling back into the bot may raise further events; past this depth they are not raised,
    // so a command that runs itself through a script cannot exhaust the stack.
    static constexpr int kMaxDepth = 8;

    struct KnownObject {
        std::string name;
        ScriptObject* object;
        bool membersGlobal;
    };
    struct Deps {
        ScriptEngine& engine;
        Console& console;
        const BotSettings& settings;  // VBScripting, the run-time switch
        const BotFolder& folder;
        const Clock& clock;  // how often the same error line is written
    };
    // `objects` are made known at every load; `beforeLoad` runs first at every load (a load discards the
    // scripts' pending work).
    ScriptHost(const Deps& deps, const std::vector<KnownObject>& objects, std::function<void()> beforeLoad)
        : d_(deps), objects_(objects), beforeLoad_(std::move(beforeLoad)) {}

    // Reset, then (with scripting on) every script file, the objects and Event_Load. Asked for while a
    // script runs, the load waits until the outermost script call has returned.
    void LoadScripts();

    // Called after each module's run with its result; may change the arguments the next module receives.
    using ResultRule = std::function<void(const ScriptValue& result, std::vector<ScriptValue>& args)>;
    // False when the event failed in some module (not when a module merely has no such procedure).
    bool RaiseScriptEvent(std::string_view event, std::vector<ScriptValue> args, const ResultRule& rule = {});

    // Event_UserJoins, whose last argument is JoinOpen: whether the join stays open.
    [[nodiscard]] bool raiseUserJoins(std::vector<ScriptValue> args, bool joinOpen);
    // Event_PressedEnter: whether the (possibly replaced) text is still to be sent.
    [[nodiscard]] bool raisePressedEnter(std::string& text);
    // Event_ParseCommand: the joined answer; empty when no module answered.
    [[nodiscard]] std::string raiseCommand(std::string_view word, std::string_view args,
                                           std::string_view speaker, int access, bool fromConsole);
    // Runs one procedure of one module (a download's completion), with the usual error lines.
    void runInModule(std::string_view module, std::string_view procedure, std::vector<ScriptValue> args);

    // The module whose code is running, empty outside script code.
    [[nodiscard]] std::string currentModule() const;
    [[nodiscard]] bool running() const { return depth_ > 0; }
    [[nodiscard]] const std::vector<std::string>& modules() const { return modules_; }

  private:
    void load();
    // [Options] ScriptMemoryMB of settings.ini.
    [[nodiscard]] uint32_t scriptMemoryMb() const;
    // Runs `procedure` in `module`; nullopt after a failure (reported unless the procedure is missing).
    // `failed` is set when the run failed other than for want of the procedure.
    std::optional<ScriptValue> runReported(const std::string& module, std::string_view procedure,
                                           std::string_view event, const std::vector<ScriptValue>& args,
                                           bool& failed);
    // The line of a script host that ended under `module`; false for an error of the script itself.
    bool reportHostFailure(const std::string& module, std::string_view event, const ScriptError& error);
    // The two orange lines of a failed run; the same lines for the same module and event at most once a
    // minute, then with the number of those left out.
    void reportRunError(const std::string& module, std::string_view event, const ScriptError& error);
    // Counts a nested entry; false (with a console line) when too deep. The outermost exit runs a
    // waiting load.
    bool enter(std::string_view event);
    void leave();
    // Holds one entry for its scope, whatever leaves it.
    class Entry;

    struct Repeats {
        std::string line;
        uint32_t since = 0;  // tick of the last line written
        int left = 0;        // the same line since, not written
    };

    Deps d_;
    const std::vector<KnownObject>& objects_;
    std::function<void()> beforeLoad_;
    std::vector<std::string> modules_;  // loaded modules other than the global one, in load order
    std::vector<std::string> running_;  // modules whose code is on the stack, innermost last
    std::map<std::pair<std::string, std::string>, Repeats> repeats_;  // by module and event
    int depth_ = 0;
    bool loadWaiting_ = false;
    bool loading_ = false;
};

}  // namespace quarvel
