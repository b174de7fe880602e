/*
 * Runs a script engine in a separate, restricted child process that talks to the bot over one
 * framed socket. runScriptHostChild reads its socket, time and memory arguments, ties its life to
 * the parent, closes every other descriptor, bars new privileges and caps memory, processor time,
 * open files and core files, then serves. Host::serve handles the bot's Reset, AddObject, AddCode,
 * Run and Evaluate messages and answers each with a Result frame. Each object the bot adds becomes
 * a ProxyObject whose calls, gets and sets travel back to the bot through Host::forward.
 */
#include "scripting/script_host_child.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "scripting/frame_socket.h"
#include "scripting/qjs_script_engine.h"
#include "scripting/script_wire.h"

namespace quarvel {
namespace {

using script_wire::Operation;
using script_wire::Reader;
using script_wire::Type;
using script_wire::Writer;

// Every descriptor but the socket is closed: scripts reach no file, terminal or inherited connection.
void closeAllBut(int keep) {
    // Descriptor numbers are collected first and closed afterwards, so the directory listing is
    // not disturbed while it is read.
    std::vector<int> open;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            // Only names that are wholly a number count; "." and ".." parse no digits, so end
            // stays at the name's start and they are skipped.
            if (end != e->d_name && *end == '\0') open.push_back(static_cast<int>(fd));
        }
        ::closedir(d);
    } else {
        // Without /proc the first 1024 numbers are closed blindly; closing one that is not open
        // only fails.
        for (int fd = 0; fd < 1024; ++fd) open.push_back(fd);
    }
    for (int fd : open)
        if (fd != keep) ::close(fd);
}

// Sets the soft and hard limit together; false when the kernel refuses.
bool setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    return ::setrlimit(resource, &r) == 0;
}

// The engine wants an application object, which wants an event dispatcher; nothing here runs an event
// loop, and this one holds no descriptor.
class NoEventDispatcher final : public QAbstractEventDispatcher {
  public:
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return true; }
    bool unregisterTimers(QObject*) override { return true; }
    [[nodiscard]] QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

class Host;

// An object of the bot as the engine in this process sees it: every member goes over the socket.
class ProxyObject final : public ScriptObject {
  public:
    ProxyObject(Host& host, uint32_t id, std::vector<Member> members)
        : host_(host), id_(id), members_(std::move(members)) {}
    [[nodiscard]] std::vector<Member> members() const override { return members_; }
    ScriptValue call(std::string_view method, const std::vector<ScriptValue>& args) override;
    [[nodiscard]] ScriptValue get(std::string_view property) const override;
    void set(std::string_view property, const ScriptValue& value) override;

  private:
    Host& host_;
    uint32_t id_;
    std::vector<Member> members_;
};

class Host {
  public:
    // The time limit goes to the engine; this class itself never times anything.
    Host(int fd, std::chrono::milliseconds timeLimit) : socket_(fd), engine_(timeLimit) {}

    // Serves the bot until it closes the socket.
    void serve() {
        std::string_view body;
        while (socket_.receive(body) == FrameSocket::Status::Frame) {
            const std::string message(body);  // a nested call reads into the same buffer
            handle(message);
        }
    }

    // Sends a script's call to the bot and serves what the bot asks meanwhile, until its answer.
    ScriptValue forward(uint32_t id, Operation op, std::string_view member,
                        const std::vector<ScriptValue>& values) {
        Writer w(Type::Call);
        w.u32(id).u8(static_cast<uint8_t>(op)).text(member).values(values);
        // A failed send means the bot is gone, so the process ends at once with status 0, without
        // unwinding.
        if (!socket_.send(w.finish())) std::_Exit(0);
        std::string_view body;
        while (socket_.receive(body) == FrameSocket::Status::Frame) {
            Reader r(body);
            // Any frame other than an Answer is a request the bot makes while serving this call;
            // it is handled first, and that may nest further forwards.
            if (r.type() != Type::Answer) {
                const std::string message(body);
                handle(message);
                continue;
            }
            // A leading byte of 1 is followed by the value. A 0 is followed by an error number and
            // a description, which are thrown into the engine as a ScriptFailure.
            if (r.u8() != 0) return r.value();
            ScriptFailure failure{0, {}};
            failure.number = r.i32();
            failure.description = r.text();
            throw failure;
        }
        std::_Exit(0);  // the bot is gone
    }

  private:
    void handle(std::string_view message) {
        Reader r(message);
        switch (r.type()) {
            case Type::Reset:
                engine_.reset();
                objects_.clear();
                return;
            case Type::AddObject: {
                const uint32_t id = r.u32();
                const std::string name = r.text();
                const bool global = r.u8() != 0;
                // The member count comes first and sizes the vector; each member then brings its
                // name and a kind byte, in that order.
                std::vector<ScriptObject::Member> members(r.u32());
                for (auto& m : members) {
                    m.name = r.text();
                    m.kind = static_cast<ScriptObject::MemberKind>(r.u8());
                }
                // Owned here so the reference given to the engine stays valid until a Reset clears
                // both.
                objects_.push_back(std::make_unique<ProxyObject>(*this, id, std::move(members)));
                engine_.addObject(name, *objects_.back(), global);
                return;
            }
            case Type::AddCode: {
                const std::string module = r.text();
                const std::string code = r.text();
                // A successful AddCode answers with an empty value; the bot only learns success or
                // the engine's last error.
                reply(engine_.addCode(module, code) ? std::optional<ScriptValue>(ScriptValue{})
                                                    : std::nullopt);
                return;
            }
            case Type::Run: {
                const std::string module = r.text();
                const std::string procedure = r.text();
                const std::vector<ScriptValue> args = r.values();
                reply(engine_.run(module, procedure, args));
                return;
            }
            case Type::Evaluate: {
                const std::string expression = r.text();
                reply(engine_.evaluate(expression));
                return;
            }
            default:
                return;  // nothing else comes unasked
        }
    }

    void reply(const std::optional<ScriptValue>& result) {
        Writer w(Type::Result);
        if (result) {
            w.u8(1).value(*result);
        } else {
            w.u8(0).error(engine_.lastError());
        }
        if (!socket_.send(w.finish())) std::_Exit(0);
    }

    FrameSocket socket_;
    QjsScriptEngine engine_;
    std::vector<std::unique_ptr<ProxyObject>> objects_;
};

ScriptValue ProxyObject::call(std::string_view method, const std::vector<ScriptValue>& args) {
    return host_.forward(id_, Operation::Call, method, args);
}

ScriptValue ProxyObject::get(std::string_view property) const {
    return host_.forward(id_, Operation::Get, property, {});
}

void ProxyObject::set(std::string_view property, const ScriptValue& value) {
    (void)host_.forward(id_, Operation::Set, property, {value});
}

// Scans for a "name value" pair and takes the first match; a name given as the last argument is
// ignored. strtol turns an unreadable value into 0, so "--time-limit-ms abc" yields 0.
long argument(int argc, char** argv, const char* name, long fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

}  // namespace

int runScriptHostChild(int argc, char** argv) {
    const long fd = argument(argc, argv, "--socket", -1);
    const long timeLimitMs = argument(argc, argv, "--time-limit-ms", 3000);
    const long memoryMb = argument(argc, argv, "--memory-mb", 512);
    // Zero or negative values are rejected, which also catches unreadable ones.
    if (fd < 0 || timeLimitMs <= 0 || memoryMb <= 0) return kScriptHostBadStart;

    // Ends with the bot, whatever ends the bot.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // When the parent is already gone and init has adopted the process, no death signal will
    // arrive, so the child leaves at once.
    if (::getppid() == 1) return 0;
    closeAllBut(static_cast<int>(fd));
    // Nothing run from here gains privileges; the address space and the processor time are bounded.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return kScriptHostBadStart;
    // For example, 512 MB gives 536870912 bytes, used for both the soft and the hard address-space
    // limit.
    const rlim_t bytes = static_cast<rlim_t>(memoryMb) * 1024 * 1024;
    // Processor time over the host's whole life: far above what scripts need between two restarts, it
    // ends a host that some built-in call keeps busy for good.
    constexpr rlim_t kCpuSeconds = 3600;
    // Past 3600 seconds of processor time the soft limit sends SIGXCPU, and the hard limit ends
    // the process 10 seconds later. Sixteen descriptors leave room for the socket and little else,
    // and a core limit of 0 means no core file is written.
    if (!setLimit(RLIMIT_AS, bytes, bytes) || !setLimit(RLIMIT_CPU, kCpuSeconds, kCpuSeconds + 10) ||
        !setLimit(RLIMIT_NOFILE, 16, 16) || !setLimit(RLIMIT_CORE, 0, 0))
        return kScriptHostBadStart;

    // The application sees only the program name, so the child's own options never reach Qt's
    // argument handling.
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    // The dispatcher has to be set before the application object is built; otherwise Qt creates
    // its own.
    QCoreApplication::setEventDispatcher(new NoEventDispatcher);
    QCoreApplication app(appArgc, appArgv);
    try {
        Host host(static_cast<int>(fd), std::chrono::milliseconds(timeLimitMs));
        host.serve();
    } catch (const std::bad_alloc&) {
        // Running out of memory under the address-space cap ends the process at once, with a
        // status distinct from the bad-start one.
        std::_Exit(kScriptHostOutOfMemory);
    } catch (const script_wire::WireError&) {
        // A malformed message from the bot ends the process with the bad-start status.
        return kScriptHostBadStart;
    }
    // Reached only when serve returns, that is, when the bot has closed the socket.
    return 0;
}

}  // namespace quarvel
