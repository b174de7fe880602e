// The ScriptEngine port on a script-host process: the bot's scripts run in a process of their own under
// operating-system limits, and whatever they do there cannot end, freeze or crash the bot.
//
// The host runs the engine with the run-time limit; the bot waits for a result at most that long plus a
// grace period, then ends the host. A host that overruns, crashes or runs out of memory is started again
// with the modules of the last load (their top level runs again, Event_Load does not), and the call fails
// with ScriptError::kHostRestarted naming the reason. A module that ends its host kMaxCrashes times
// within a minute is switched off until the next reset.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ports/script_engine.h"
#include "scripting/frame_socket.h"

namespace quarvel {

class ProcessScriptEngine final : public ScriptEngine {
  public:
    static constexpr int kMaxCrashes = 3;
    static constexpr std::chrono::milliseconds kGrace{1000};
    static constexpr uint32_t kDefaultMemoryMb = 512;

    // `hostProgram` is the script-host executable.
    explicit ProcessScriptEngine(std::filesystem::path hostProgram,
                                 std::chrono::milliseconds timeLimit = std::chrono::seconds(3));
    ~ProcessScriptEngine() override;
    ProcessScriptEngine(const ProcessScriptEngine&) = delete;
    ProcessScriptEngine& operator=(const ProcessScriptEngine&) = delete;

    void reset() override;
    void addObject(std::string_view name, ScriptObject& object, bool membersGlobal) override;
    [[nodiscard]] bool addCode(std::string_view module, std::string_view code) override;
    [[nodiscard]] std::optional<ScriptValue> run(std::string_view module, std::string_view procedure,
                                                 const std::vector<ScriptValue>& args) override;
    [[nodiscard]] std::optional<ScriptValue> evaluate(std::string_view expression) override;
    [[nodiscard]] const ScriptError& lastError() const override { return error_; }
    void setMemoryLimit(uint32_t megabytes) override;

    // The running host's process id; 0 when none runs.
    [[nodiscard]] pid_t hostPid() const { return pid_; }

  private:
    struct Object {
        std::string name;
        ScriptObject* object;
        bool membersGlobal;
    };
    struct Code {
        std::string module;
        std::string code;
        std::map<std::string, bool, std::less<>> mentions;  // by procedure: whether the code names it
    };

    // Starts a host with every object and module of the current load; false when it cannot be started.
    bool ensureHost();
    bool startHost();
    [[nodiscard]] static bool mayDefine(Code& code, std::string_view procedure);
    void endHost();
    // Sends a request and serves the host's calls until its result. `module` is whom a failure of the
    // host is counted against.
    std::optional<ScriptValue> request(const std::string& frame, const std::string& module,
                                       std::string_view event);
    void serveCall(std::string_view body);
    // Sends to the host, waiting no longer than for a result.
    [[nodiscard]] bool sendFrame(std::string_view frame);
    // The host failed under `module`; `why` ends up in the error.
    std::optional<ScriptValue> hostFailed(const std::string& module, std::string_view event, std::string why);
    [[nodiscard]] std::string exitReason();
    void sendObject(uint32_t id, const Object& o);

    std::filesystem::path program_;
    std::chrono::milliseconds timeLimit_;
    uint32_t memoryMb_ = kDefaultMemoryMb;
    pid_t pid_ = 0;
    std::unique_ptr<FrameSocket> socket_;
    uint64_t generation_ = 0;                  // counts the hosts started; a nested failure shows in it
    std::map<std::string, bool> loadResults_;  // by module: whether its code loaded in the last start

    std::vector<Object> objects_;
    std::vector<Code> codes_;  // in load order
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>, std::less<>> crashes_;
    std::set<std::string, std::less<>> switchedOff_;
    std::set<std::string, std::less<>> notLoaded_;  // modules whose load ended the host before this one
    ScriptError error_;
    int depth_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace quarvel
