#include "scripting/script_host.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/colors.h"
#include "core/ini_file.h"
#include "core/text.h"
#include "scripting/script_texts.h"
#include "scripting/script_values.h"

namespace quarvel {
namespace {

constexpr int kErrInputPastEnd = 62;
constexpr int kErrFileAccess = 75;
constexpr int32_t kRepeatMs = 60000;  // the same error line at most once in this long
// [Options] ScriptMemoryMB: the memory of the script host; a value outside the bounds counts as missing.
constexpr int64_t kScriptMemoryMb = 512;
constexpr int64_t kMinScriptMemoryMb = 64;
constexpr int64_t kMaxScriptMemoryMb = 1024 * 1024;

// Blanks only: line breaks inside a command answer separate its lines.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Script files in case-insensitive name order: the order a directory lists differs between installs.
// Hidden files and editor back-ups ("name.txt~") are left out; ".txt" anywhere else in the name counts.
std::vector<std::string> scriptFiles(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (name.find(".txt") == std::string::npos) continue;
        if (name.front() == '.' || name.back() == '~') continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = toLower(a), lb = toLower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

}  // namespace

class ScriptHost::Entry {
  public:
    Entry(ScriptHost& host, std::string_view event) : host_(host), entered_(host.enter(event)) {}
    ~Entry() {
        if (entered_) host_.leave();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    explicit operator bool() const { return entered_; }

  private:
    ScriptHost& host_;
    bool entered_;
};

void ScriptHost::LoadScripts() {
    if (loading_) return;  // a script reloading from its own load would load forever
    if (depth_ > 0) {
        // The engine cannot be reset under a running script.
        loadWaiting_ = true;
        return;
    }
    struct Loading {
        ScriptHost& h;
        explicit Loading(ScriptHost& host) : h(host) {
            h.loading_ = true;
            ++h.depth_;
        }
        ~Loading() {
            --h.depth_;
            h.loading_ = false;
        }
    } loading(*this);
    load();
}

uint32_t ScriptHost::scriptMemoryMb() const {
    // Read at each load, so a changed value takes effect with the next reload.
    const std::string value = IniFiles(d_.folder).ReadIniValue("Options", "ScriptMemoryMB", "settings.ini");
    return static_cast<uint32_t>(
        parseNumber(value, kMinScriptMemoryMb, kMaxScriptMemoryMb).value_or(kScriptMemoryMb));
}

void ScriptHost::load() {
    if (beforeLoad_) beforeLoad_();
    d_.engine.setMemoryLimit(scriptMemoryMb());
    d_.engine.reset();
    modules_.clear();
    if (!d_.settings.VBScripting) return;

    const std::filesystem::path dir = d_.folder.path("scripts");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    // Known before the code runs, so a file's top level may already use them.
    for (const KnownObject& o : objects_) d_.engine.addObject(o.name, *o.object, o.membersGlobal);

    std::string names;
    int count = 0;
    for (const std::string& file : scriptFiles(dir)) {
        const bool global = toLower(file) == "global.txt";
        const std::string name = global ? std::string(ScriptEngine::kGlobalModule) : file;
        names += name + ", ";
        ++count;
        const std::optional<std::string> code = d_.folder.readAll("scripts/" + file);
        if (!code) {
            d_.console.AddChat(script_texts::loadFailure(name, kErrFileAccess, "Path/File access error"),
                               colors::Orange);
            continue;
        }
        if (code->empty()) {
            d_.console.AddChat(script_texts::loadFailure(name, kErrInputPastEnd, "Input past end of file"),
                               colors::Orange);
            continue;
        }
        if (!global) modules_.push_back(file);
        running_.push_back(name);
        bool ok = false;
        try {
            ok = d_.engine.addCode(name, withoutByteOrderMark(*code));
        } catch (const std::exception&) {
        }
        running_.pop_back();
        if (ok) continue;
        const ScriptError& error = d_.engine.lastError();
        if (!reportHostFailure(name, "loading", error))
            d_.console.AddChat(script_texts::loadError(name, error), colors::Orange);
    }

    RaiseScriptEvent("Event_Load", {});
    if (names.size() >= 2) names.resize(names.size() - 2);
    d_.console.AddChat(script_texts::loaded(names, count), colors::Silver);
}

bool ScriptHost::enter(std::string_view event) {
    if (depth_ >= kMaxDepth) {
        d_.console.AddChat(script_texts::tooDeep(event), colors::Orange);
        return false;
    }
    ++depth_;
    return true;
}

void ScriptHost::leave() {
    if (--depth_ == 0 && loadWaiting_) {
        loadWaiting_ = false;
        try {
            LoadScripts();
        } catch (const std::exception&) {
            // a load that fails part way leaves the scripts as far as they got
        }
    }
}

std::optional<ScriptValue> ScriptHost::runReported(const std::string& module, std::string_view procedure,
                                                   std::string_view event,
                                                   const std::vector<ScriptValue>& args, bool& failed) {
    std::optional<ScriptValue> result;
    ScriptError error;
    running_.push_back(module);
    try {
        result = d_.engine.run(module, procedure, args);
        if (!result) error = d_.engine.lastError();
    } catch (const std::exception& e) {
        // Whatever fails in the script layer is the script's failure, never the bot's.
        error = {5, std::string("Invalid procedure call or argument: ") + e.what(), 0, 0, {}};
    }
    running_.pop_back();
    if (result) return result;
    if (error.number == ScriptError::kNoSuchProcedure) return std::nullopt;
    failed = true;
    if (!reportHostFailure(module, event, error)) reportRunError(module, event, error);
    return std::nullopt;
}

bool ScriptHost::reportHostFailure(const std::string& module, std::string_view event,
                                   const ScriptError& error) {
    switch (error.number) {
        case ScriptError::kHostLost:
            return true;  // told where it happened
        case ScriptError::kHostRestarted:
            d_.console.AddChat(script_texts::hostRestarted(module, event, error.description), colors::Orange);
            return true;
        case ScriptError::kModuleSwitchedOff:
            d_.console.AddChat(script_texts::hostRestarted(module, event, error.description), colors::Orange);
            d_.console.AddChat(script_texts::switchedOff(module), colors::Orange);
            return true;
        default:
            return false;
    }
}

void ScriptHost::reportRunError(const std::string& module, std::string_view event, const ScriptError& error) {
    std::string first = script_texts::runError(module, event, error);
    const std::string place = script_texts::runErrorPlace(error);
    Repeats& r = repeats_[{module, std::string(event)}];
    const uint32_t now = d_.clock.tickCount();
    const std::string both = first + "\n" + place;
    if (r.line == both && tickDiff(now, r.since) < kRepeatMs) {
        ++r.left;
        return;
    }
    if (r.line == both && r.left > 0) first += script_texts::repeated(r.left);
    r = {both, now, 0};
    d_.console.AddChat(first, colors::Orange);
    d_.console.AddChat(place, colors::Orange);
}

bool ScriptHost::RaiseScriptEvent(std::string_view event, std::vector<ScriptValue> args,
                                  const ResultRule& rule) {
    if (!d_.settings.VBScripting) return true;
    const Entry entry(*this, event);
    if (!entry) return true;
    bool failed = false;
    // A module's code may reload the scripts; the load waits, so the list stays as it is here.
    const std::vector<std::string> modules = modules_;
    for (const std::string& module : modules) {
        const std::optional<ScriptValue> result = runReported(module, event, event, args, failed);
        if (result && rule) rule(*result, args);
    }
    return !failed;
}

bool ScriptHost::raiseUserJoins(std::vector<ScriptValue> args, bool joinOpen) {
    // The last argument is JoinOpen.
    if (args.empty()) args.push_back({});
    args.back() = ScriptValue::of(joinOpen);
    RaiseScriptEvent("Event_UserJoins", std::move(args),
                     [&](const ScriptValue& r, std::vector<ScriptValue>& a) {
                         if (!r.isTrue()) return;
                         joinOpen = false;
                         a.back() = ScriptValue::of(false);
                     });
    return joinOpen;
}

bool ScriptHost::raisePressedEnter(std::string& text) {
    bool send = true;
    // A script hands a new text back as its result (a script language without by-reference arguments).
    RaiseScriptEvent("Event_PressedEnter", {ScriptValue::of(text)},
                     [&](const ScriptValue& r, std::vector<ScriptValue>& a) {
                         if (r.isTrue()) send = false;
                         if (r.kind == ScriptValue::Kind::Text) {
                             text = r.text;
                             a[0] = ScriptValue::of(text);
                         }
                     });
    return send;
}

std::string ScriptHost::raiseCommand(std::string_view word, std::string_view args, std::string_view speaker,
                                     int access, bool fromConsole) {
    std::string answer;
    bool answered = false;
    RaiseScriptEvent(
        "Event_ParseCommand",
        {ScriptValue::of(std::string(word)), ScriptValue::of(std::string(args)),
         ScriptValue::of(std::string(speaker)), ScriptValue::of(access), ScriptValue::of(fromConsole)},
        [&](const ScriptValue& r, std::vector<ScriptValue>&) {
            // false (or nothing) leaves the command to others; true takes it silently.
            if (r.kind == ScriptValue::Kind::Boolean) {
                answered = answered || r.boolean;
                return;
            }
            std::string text;
            try {
                text = toText(r);
            } catch (const ScriptFailure&) {
                return;  // a list or record is no answer
            }
            if (text.empty()) return;
            answered = true;
            const std::string_view trimmed = trimBlanks(text);
            if (!trimmed.empty()) answer += "\r\n" + std::string(trimmed);
        });
    const std::string_view result = trimBlanks(answer);
    if (result.empty()) return answered ? " " : "";
    return std::string(result);
}

void ScriptHost::runInModule(std::string_view module, std::string_view procedure,
                             std::vector<ScriptValue> args) {
    if (!d_.settings.VBScripting) return;
    const bool known = module == ScriptEngine::kGlobalModule ||
                       std::find(modules_.begin(), modules_.end(), module) != modules_.end();
    if (!known) return;  // gone with a reload
    const Entry entry(*this, procedure);
    if (!entry) return;
    // The procedure a script names may be its own or one of global.txt's; named and missing, it is said.
    bool failed = false;
    std::string where(module);
    std::optional<ScriptValue> result = runReported(where, procedure, procedure, args, failed);
    if (!result && !failed && where != ScriptEngine::kGlobalModule) {
        where = std::string(ScriptEngine::kGlobalModule);
        result = runReported(where, procedure, procedure, args, failed);
    }
    if (!result && !failed) reportRunError(std::string(module), procedure, d_.engine.lastError());
}

std::string ScriptHost::currentModule() const { return running_.empty() ? std::string() : running_.back(); }

}  // namespace quarvel
