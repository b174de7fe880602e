// The script host's console texts and the tags its error lines carry, by event.
#pragma once

#include <string>
#include <string_view>

#include "core/ports/script_engine.h"

namespace quarvel::script_texts {

// ":OnUserTalk) #" for Event_Usertalk; events outside the table get ":" + name + ") #".
[[nodiscard]] std::string eventTag(std::string_view event);

// "Error Loading VBScript File(" name ") #" number " " description, for a file that could not be read.
[[nodiscard]] std::string loadFailure(std::string_view name, int number, std::string_view description);
// The same with " Line: ", " Column: " and " Text: " from the engine's error.
[[nodiscard]] std::string loadError(std::string_view name, const ScriptError& error);
// The two lines of a failed run: "Error Running VBScript File(" module tag number " " description, then
// " Line: " line " Column: " column.
[[nodiscard]] std::string runError(std::string_view module, std::string_view event, const ScriptError& error);
[[nodiscard]] std::string runErrorPlace(const ScriptError& error);
// "Script files loaded: " names " (" count " scripts)".
[[nodiscard]] std::string loaded(std::string_view names, int count);
[[nodiscard]] std::string tooDeep(std::string_view event);
// The script host ended under `module` running `event` (why: what ended it) and is started again.
[[nodiscard]] std::string hostRestarted(std::string_view module, std::string_view event,
                                        std::string_view why);
[[nodiscard]] std::string switchedOff(std::string_view module);
// Added to an error line written again after `count` of the same were left out.
[[nodiscard]] std::string repeated(int count);
// The scripts' timer keeps failing and now ticks every `intervalMs`.
[[nodiscard]] std::string timerSlowed(uint32_t intervalMs);

}  // namespace quarvel::script_texts
