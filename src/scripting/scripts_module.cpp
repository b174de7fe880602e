/*
 * Connects the bot's script events, command hook and scripting switch to the script host,
 * converting the bot's argument variants to script values on the way. Objects and before-load work
 * are collected here, and the host is given both for its loads.
 */
#include "scripting/scripts_module.h"

#include "core/settings_file.h"

namespace quarvel {
namespace {

ScriptValue toScriptValue(const ScriptArg& arg) {
    // Each alternative of the variant goes to its matching ScriptValue::of overload.
    return std::visit([](const auto& v) { return ScriptValue::of(v); }, arg);
}

std::vector<ScriptValue> toScriptValues(const std::vector<ScriptArg>& args) {
    std::vector<ScriptValue> out;
    out.reserve(args.size());
    for (const ScriptArg& a : args) out.push_back(toScriptValue(a));
    return out;
}

}  // namespace

ScriptsModule::ScriptsModule(const Deps& deps)
    : d_(deps), host_({deps.engine, deps.console, deps.settings, deps.folder, deps.clock}, objects_, [this] {
          for (const auto& work : beforeLoad_) work();
      }) {}

void ScriptsModule::addObject(std::string name, ScriptObject& object, bool membersGlobal) {
    objects_.push_back({std::move(name), &object, membersGlobal});
}

void ScriptsModule::LoadScripts() { host_.LoadScripts(); }

void ScriptsModule::raise(std::string_view event, const std::vector<ScriptArg>& args) {
    host_.RaiseScriptEvent(event, toScriptValues(args));
}

bool ScriptsModule::raiseUserJoins(const std::vector<ScriptArg>& args, bool joinOpen) {
    return host_.raiseUserJoins(toScriptValues(args), joinOpen);
}

CommandResult ScriptsModule::commandEvent(const CommandCall& call) {
    // A script writes the line ends of its answer itself.
    return CommandResult::fromLineEnds(
        host_.raiseCommand(call.word, call.args, call.speaker, call.access, call.fromConsole));
}

void ScriptsModule::setScriptingOn(bool on) {
    // Either way, the hold is taken or released before VBScripting itself changes.
    if (on) {
        releaseHold(d_.settings, &BotSettings::VBScripting);
    } else {
        overrideForRun(d_.settings, &BotSettings::VBScripting);
    }
    d_.settings.VBScripting = on;
}

}  // namespace quarvel
