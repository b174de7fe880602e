#include "scripting/script_host.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/colors.h"
#include "core/text.h"
#include "scripting/script_texts.h"
#include "scripting/script_values.h"

namespace quarvel {
namespace {

constexpr int kErrInputPastEnd = 62;
constexpr int kErrFileAccess = 75;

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

void ScriptHost::LoadScripts() {
    if (loading_) return;  // a script reloading from its own load would load forever
    if (depth_ > 0) {
        // The engine cannot be reset under a running script.
        loadWaiting_ = true;
        return;
    }
    loading_ = true;
    ++depth_;
    load();
    --depth_;
    loading_ = false;
}

void ScriptHost::load() {
    if (beforeLoad_) beforeLoad_();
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
        const bool ok = d_.engine.addCode(name, withoutByteOrderMark(*code));
        running_.pop_back();
        if (!ok) d_.console.AddChat(script_texts::loadError(name, d_.engine.lastError()), colors::Orange);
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
        LoadScripts();
    }
}

std::optional<ScriptValue> ScriptHost::runReported(const std::string& module, std::string_view procedure,
                                                   std::string_view event,
                                                   const std::vector<ScriptValue>& args) {
    running_.push_back(module);
    std::optional<ScriptValue> result = d_.engine.run(module, procedure, args);
    running_.pop_back();
    if (result) return result;
    const ScriptError& error = d_.engine.lastError();
    if (error.number != ScriptError::kNoSuchProcedure) reportRunError(module, event, error);
    return std::nullopt;
}

void ScriptHost::reportRunError(const std::string& module, std::string_view event, const ScriptError& error) {
    d_.console.AddChat(script_texts::runError(module, event, error), colors::Orange);
    d_.console.AddChat(script_texts::runErrorPlace(error), colors::Orange);
}

void ScriptHost::RaiseScriptEvent(std::string_view event, std::vector<ScriptValue> args,
                                  const ResultRule& rule) {
    if (!d_.settings.VBScripting) return;
    if (!enter(event)) return;
    // A module's code may reload the scripts; the load waits, so the list stays as it is here.
    const std::vector<std::string> modules = modules_;
    for (const std::string& module : modules) {
        const std::optional<ScriptValue> result = runReported(module, event, event, args);
        if (result && rule) rule(*result, args);
    }
    leave();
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
    if (!enter(procedure)) return;
    // The procedure a script names may be its own or one of global.txt's; named and missing, it is said.
    std::string where(module);
    std::optional<ScriptValue> result = runReported(where, procedure, procedure, args);
    if (!result && d_.engine.lastError().number == ScriptError::kNoSuchProcedure &&
        where != ScriptEngine::kGlobalModule) {
        where = std::string(ScriptEngine::kGlobalModule);
        result = runReported(where, procedure, procedure, args);
    }
    if (!result && d_.engine.lastError().number == ScriptError::kNoSuchProcedure)
        reportRunError(std::string(module), procedure, d_.engine.lastError());
    leave();
}

std::string ScriptHost::currentModule() const { return running_.empty() ? std::string() : running_.back(); }

}  // namespace quarvel
