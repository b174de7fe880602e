/*
 * Runs script code in a separate host process and talks to it over a socket pair with framed
 * messages. The engine keeps every object and code module it was given, so a host started later,
 * or again after a failure, is sent all objects and then all code before it serves a request. Each
 * request sends one frame and loops over replies, serving Call frames against the registered
 * objects (possibly recursively), until a Result arrives, the shared deadline passes or the host
 * closes. A failure ends the process and records why; a module that brings the host down
 * kMaxCrashes times within a minute is switched off.
 */
#include "scripting/process_script_engine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "scripting/script_host_child.h"
#include "scripting/script_wire.h"

// posix_spawn is handed this so the host inherits the bot's environment.
extern char** environ;

namespace quarvel {
namespace {

using script_wire::Operation;
using script_wire::Reader;
using script_wire::Type;
using script_wire::Writer;
using Clock = std::chrono::steady_clock;

// The host is told this number in its arguments, and the spawn actions duplicate its socket onto
// it.
constexpr int kHostSocket = 3;  // the descriptor the host finds its socket on

// Only the number and text are set; the remaining fields stay zero or empty.
ScriptError failure(int number, std::string description) {
    return {number, std::move(description), 0, 0, {}};
}

}  // namespace

ProcessScriptEngine::ProcessScriptEngine(std::filesystem::path hostProgram,
                                         std::chrono::milliseconds timeLimit)
    : program_(std::move(hostProgram)), timeLimit_(timeLimit) {}

ProcessScriptEngine::~ProcessScriptEngine() { endHost(); }

// Zero or an unchanged value does nothing. Inside a running call the host is kept, so the limit
// takes effect at the next start.
void ProcessScriptEngine::setMemoryLimit(uint32_t megabytes) {
    if (megabytes == 0 || megabytes == memoryMb_) return;
    memoryMb_ = megabytes;
    if (depth_ == 0) endHost();  // the next host gets the new limit
}

// Forgets objects, code, crash records and switched-off modules. A running host is told to reset;
// if it cannot take that frame it is ended and started fresh on next use.
void ProcessScriptEngine::reset() {
    objects_.clear();
    codes_.clear();
    crashes_.clear();
    switchedOff_.clear();
    notLoaded_.clear();
    error_ = {};
    if (socket_ && !sendFrame(Writer(Type::Reset).finish())) endHost();
}

// An object's id is its position in objects_; the host gets the name, the global flag, and each
// member's name and kind.
void ProcessScriptEngine::sendObject(uint32_t id, const Object& o) {
    Writer w(Type::AddObject);
    w.u32(id).text(o.name).u8(o.membersGlobal ? 1 : 0);
    const std::vector<ScriptObject::Member> members = o.object->members();
    w.u32(static_cast<uint32_t>(members.size()));
    for (const auto& m : members) w.text(m.name).u8(static_cast<uint8_t>(m.kind));
    if (!sendFrame(w.finish())) endHost();
}

// Inside a request the request's own deadline is shared; outside one a fresh limit plus kGrace
// applies.
bool ProcessScriptEngine::sendFrame(std::string_view frame) {
    // A host that stops reading gets no longer than it gets for a result.
    return socket_->send(frame, depth_ > 0 ? deadline_ : Clock::now() + timeLimit_ + kGrace);
}

void ProcessScriptEngine::addObject(std::string_view name, ScriptObject& object, bool membersGlobal) {
    // Only reset empties objects_, so ids stay stable.
    objects_.push_back({std::string(name), &object, membersGlobal});
    // A host not running yet gets every object when it starts.
    if (socket_) sendObject(static_cast<uint32_t>(objects_.size() - 1), objects_.back());
}

// Re-adding a module replaces its earlier text and moves it to the end of the load order, with an
// empty mention cache.
bool ProcessScriptEngine::addCode(std::string_view module, std::string_view code) {
    const auto same =
        std::find_if(codes_.begin(), codes_.end(), [&](const Code& c) { return c.module == module; });
    if (same != codes_.end()) codes_.erase(same);
    codes_.push_back({std::string(module), std::string(code), {}});
    // Whether a host already ran decides where the result comes from: a fresh AddCode request, or
    // loadResults_ from the start-up load.
    const bool started = socket_ != nullptr;
    if (!ensureHost()) return false;
    // A host started just now has run the code with the rest of the load.
    if (!started) {
        const auto loaded = loadResults_.find(codes_.back().module);
        // A module left out during start-up has no entry and reports false.
        return loaded != loadResults_.end() && loaded->second;
    }
    Writer w(Type::AddCode);
    w.text(module).text(code);
    return request(w.finish(), codes_.back().module, "").has_value();
}

bool ProcessScriptEngine::mayDefine(Code& code, std::string_view procedure) {
    // A module's procedures are declared in its text: a name the text does not hold needs no round trip.
    const auto [known, fresh] = code.mentions.try_emplace(std::string(procedure), false);
    // The first lookup of a name searches the whole text; later lookups use the cached answer
    // until addCode replaces the module.
    if (fresh) known->second = code.code.find(procedure) != std::string::npos;
    return known->second;
}

std::optional<ScriptValue> ProcessScriptEngine::run(std::string_view module, std::string_view procedure,
                                                    const std::vector<ScriptValue>& args) {
    const auto code =
        std::find_if(codes_.begin(), codes_.end(), [&](const Code& c) { return c.module == module; });
    // For the global module only the switched-off check applies; there is no text to search.
    const bool global = module == kGlobalModule;
    if ((!global && (code == codes_.end() || !mayDefine(*code, procedure))) ||
        switchedOff_.contains(module)) {
        error_ = failure(ScriptError::kNoSuchProcedure,
                         "Object doesn't support this property or method: '" + std::string(procedure) + "'");
        return std::nullopt;
    }
    if (!ensureHost()) return std::nullopt;
    Writer w(Type::Run);
    w.text(module).text(procedure).values(args);
    return request(w.finish(), std::string(module), procedure);
}

// The empty module name keeps a failure out of any module's crash record.
std::optional<ScriptValue> ProcessScriptEngine::evaluate(std::string_view expression) {
    if (!ensureHost()) return std::nullopt;
    Writer w(Type::Evaluate);
    w.text(expression);
    return request(w.finish(), {}, "eval");
}

bool ProcessScriptEngine::ensureHost() {
    if (socket_) return true;
    if (depth_ > 0) {
        // Never under a running call: the load would run inside it.
        error_ = failure(ScriptError::kHostLost, "the script host has ended");
        return false;
    }
    // A module whose top level ends the host is left out of the next one, so this ends.
    std::set<std::string, std::less<>> leftOut;
    // Each failed pass leaves out the module being loaded when the host died. That allows one pass
    // per module, the first pass and one spare; with 2 modules, up to 4 starts.
    for (size_t attempt = 0; attempt <= codes_.size() + 1; ++attempt) {
        if (!startHost()) return false;
        // Objects go first so top-level code can already reach them; a failed send ends the host
        // and stops the loop.
        for (uint32_t id = 0; id < objects_.size() && socket_; ++id) sendObject(id, objects_[id]);
        loadResults_.clear();
        for (size_t i = 0; i < codes_.size() && socket_; ++i) {
            const std::string module = codes_[i].module;
            if (switchedOff_.contains(module) || leftOut.contains(module)) continue;
            Writer w(Type::AddCode);
            w.text(module).text(codes_[i].code);
            const bool loaded = request(w.finish(), module, "").has_value();
            // The host died in this module's top level: start again without it.
            if (!socket_) {
                leftOut.insert(module);
                break;
            }
            // A module whose top level raised an error is recorded as false but stays in the load.
            loadResults_[module] = loaded;
        }
        if (socket_) {
            // The left-out set holds for this host only; the next start tries those modules again.
            notLoaded_ = std::move(leftOut);
            return true;
        }
    }
    error_ = failure(ScriptError::kHostRestarted, "the script host does not stay up: " + program_.string());
    return false;
}

bool ProcessScriptEngine::startHost() {
    int pair[2];
    // SOCK_CLOEXEC keeps both ends out of other children; the dup2 in the spawn actions is what
    // gives the host its end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error_ = failure(ScriptError::kHostRestarted,
                         std::string("the script host cannot be started: ") + std::strerror(errno));
        return false;
    }
    // dup2 onto another number clears close-on-exec; onto the same number it would not.
    if (pair[1] == kHostSocket) {
        // The socket moves to a number above kHostSocket with close-on-exec still set, so the dup2
        // makes a real copy.
        const int moved = ::fcntl(pair[1], F_DUPFD_CLOEXEC, kHostSocket + 1);
        ::close(pair[1]);
        pair[1] = moved;
    }
    const std::string program = program_.string();
    const std::string limit = std::to_string(timeLimit_.count());
    const std::string memory = std::to_string(memoryMb_);
    const std::string socketArg = std::to_string(kHostSocket);
    std::vector<char*> argv{const_cast<char*>(program.c_str()),   const_cast<char*>("--socket"),
                            const_cast<char*>(socketArg.c_str()), const_cast<char*>("--time-limit-ms"),
                            const_cast<char*>(limit.c_str()),     const_cast<char*>("--memory-mb"),
                            const_cast<char*>(memory.c_str()),    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], kHostSocket);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // The child starts with no blocked signals and with these signals at default handling,
    // whatever the bot set for itself.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        error_ = failure(ScriptError::kHostRestarted,
                         "the script host cannot be started: " + program + ": " + std::strerror(spawned));
        return false;
    }
    pid_ = pid;
    socket_ = std::make_unique<FrameSocket>(pair[0]);
    // generation_ lets code inside a request notice that the host it was talking to has been
    // replaced.
    ++generation_;
    return true;
}

// The kill is followed by a wait that reaps the process, retrying on EINTR.
void ProcessScriptEngine::endHost() {
    socket_.reset();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = 0;
}

// Waits for the exit for up to 100 polls of 5 ms, about half a second, before killing the host.
std::string ProcessScriptEngine::exitReason() {
    socket_.reset();
    int status = 0;
    bool ended = false;
    // A host that closed its end is on its way out; one that did not is ended here.
    for (int i = 0; i < 100 && !ended; ++i) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        ended = r == pid_ || (r < 0 && errno != EINTR);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended) {
        endHost();
        return "it stopped answering";
    }
    pid_ = 0;
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == kScriptHostOutOfMemory) return "it ran out of memory";
        return "it ended with exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        // SIGXCPU is the signal for an exceeded processor-time limit.
        if (sig == SIGXCPU) return "it used up its processor time";
        // sigabbrev_np gives the name without its "SIG" prefix, or null for an unknown signal, in
        // which case the number is shown.
        const char* name = sigabbrev_np(sig);
        return std::string("it crashed (SIG") + (name ? name : std::to_string(sig).c_str()) + ")";
    }
    return "it ended";
}

// Always returns nullopt so the caller can return it directly.
std::optional<ScriptValue> ProcessScriptEngine::hostFailed(const std::string& module, std::string_view event,
                                                           std::string why) {
    endHost();
    (void)event;
    error_ = failure(ScriptError::kHostRestarted, std::move(why));
    if (module.empty() || module == kGlobalModule) return std::nullopt;
    auto& times = crashes_[module];
    const Clock::time_point now = Clock::now();
    times.push_back(now);
    while (!times.empty() && now - times.front() > std::chrono::minutes(1)) times.pop_front();
    if (times.size() >= static_cast<size_t>(kMaxCrashes)) {
        switchedOff_.insert(module);
        error_.number = ScriptError::kModuleSwitchedOff;
    }
    return std::nullopt;
}

std::optional<ScriptValue> ProcessScriptEngine::request(const std::string& frame, const std::string& module,
                                                        std::string_view event) {
    if (!sendFrame(frame)) return hostFailed(module, event, exitReason());
    const uint64_t generation = generation_;
    // Only the outermost request sets the deadline; requests nested while serving host calls share
    // it, so the whole chain has one time limit.
    if (depth_++ == 0) deadline_ = Clock::now() + timeLimit_ + kGrace;
    // Lowers depth_ again on every way out, including the exception path.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    try {
        for (;;) {
            std::string_view body;
            // Looked at here too: a host sending calls without pause always has a frame waiting.
            const FrameSocket::Status status =
                Clock::now() >= deadline_ ? FrameSocket::Status::TimedOut : socket_->receive(body, deadline_);
            switch (status) {
                case FrameSocket::Status::TimedOut:
                    endHost();
                    return hostFailed(
                        module, event,
                        "no result within " + std::to_string((timeLimit_ + kGrace).count()) + " ms");
                case FrameSocket::Status::Closed:
                    return hostFailed(module, event, exitReason());
                case FrameSocket::Status::Frame:
                    break;
            }
            Reader r(body);
            const Type type = r.type();
            if (type == Type::Result) {
                // A nonzero flag means a value follows; zero means an error record from the
                // script.
                if (r.u8() != 0) return r.value();
                error_ = r.error();
                return std::nullopt;
            }
            // Any frame other than Result or Call breaks the protocol and ends the host.
            if (type != Type::Call) return hostFailed(module, event, "it sent an unknown message");
            serveCall(body);
            // A nested request may have ended or replaced the host while this call was served, so
            // this request cannot go on.
            if (generation_ != generation || !socket_) {
                error_ = failure(ScriptError::kHostLost, "the script host has ended");
                return std::nullopt;
            }
        }
    } catch (const script_wire::WireError& e) {
        return hostFailed(module, event, std::string("it sent a broken message: ") + e.what());
    }
}

// Reads a call from the host, runs it against the registered object, and answers with either the
// value or an error number and text.
void ProcessScriptEngine::serveCall(std::string_view body) {
    Reader r(body);
    (void)r.type();
    const uint32_t id = r.u32();
    const auto op = static_cast<Operation>(r.u8());
    const std::string member = r.text();
    const std::vector<ScriptValue> values = r.values();
    const uint64_t generation = generation_;
    Writer answer(Type::Answer);
    try {
        // An id the engine never handed out answers like a missing member.
        if (id >= objects_.size()) throw ScriptFailure{438, "Object doesn't support this property or method"};
        ScriptObject& o = *objects_[id].object;
        ScriptValue result;
        switch (op) {
            case Operation::Call:
                result = o.call(member, values);
                break;
            case Operation::Get:
                result = o.get(member);
                break;
            case Operation::Set:
                // A Set without a value stores an empty ScriptValue, and its answer carries an
                // empty result.
                o.set(member, values.empty() ? ScriptValue{} : values.front());
                break;
        }
        answer.u8(1).value(result);
    } catch (const ScriptFailure& f) {
        answer.u8(0).i32(f.number).text(f.description);
    } catch (const std::exception& e) {
        // Any other exception becomes error 5 with its message, so it never unwinds into the
        // request loop.
        answer.u8(0).i32(5).text(e.what());
    }
    // A host ended by a call further in has nobody to answer.
    if (generation_ == generation && socket_) (void)sendFrame(answer.finish());
}

}  // namespace quarvel
