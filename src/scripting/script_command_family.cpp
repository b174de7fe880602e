#include "scripting/script_command_family.h"

#include "commands/command_texts.h"
#include "core/settings_file.h"
#include "core/text.h"

namespace quarvel {

void registerScriptCommands(CommandRegistry& registry, ScriptsModule& scripts, BotSettings& settings) {
    // The run-time switch only; settings.ini keeps its value until the settings are next saved.
    registry.attach("vbscript", [&scripts, &settings](CommandCall& call) -> CommandResult {
        const std::string answer =
            "VBScripting" + ToggleOption(settings.VBScripting, toLower(call.wordAt(0)));
        releaseHold(settings, &BotSettings::VBScripting);  // the owner's own choice from now on
        if (settings.VBScripting) scripts.LoadScripts();
        return answer;
    });
    registry.attach("reloadscript", [&scripts](CommandCall&) -> CommandResult {
        scripts.LoadScripts();
        return "Script files reloaded.";
    });
}

}  // namespace quarvel
