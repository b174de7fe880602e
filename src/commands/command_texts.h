// Texts and small helpers shared by the parser and the command families.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The on/off commands: "on"/"1" and "off"/"0" (compared exactly) switch `option`; any other word reports
// it. Returns the answer's suffix (" enabled.", " disabled.", " is enabled." or " is disabled."); the
// command puts its own label in front.
[[nodiscard]] std::string ToggleOption(bool& option, std::string_view word);

// The answer of the commands command: five lines separated by CR LF.
[[nodiscard]] std::vector<std::string> CommandHelpText();

// The trigger's character code as four digits with leading zeros ("." gives "0046"), as the trigger
// answers show it after "ALT+". Empty for an empty trigger.
[[nodiscard]] std::string triggerCode(std::string_view trigger);

}  // namespace quarvel
