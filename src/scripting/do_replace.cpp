/*
 * Implements the scripts' replace: it checks the arguments, cuts the text at the start position,
 * then copies it with matches of `find` swapped for `replace`, left to right and without overlap.
 */
#include "scripting/do_replace.h"

#include "core/ports/script_engine.h"
#include "core/text.h"
#include "scripting/script_values.h"

namespace quarvel {

std::string DoReplace(std::string_view expression, std::string_view find, std::string_view replace,
                      int32_t start, int32_t count, int32_t compareMethod) {
    // Checked first, so bad arguments throw even for an empty expression.
    if (start < 1 || count < -1 || (compareMethod != 0 && compareMethod != 1))
        throw ScriptFailure{kErrInvalidCall, "Invalid procedure call or argument"};
    // For "abc", start 4 gives "" and start 3 gives "c".
    if (static_cast<size_t>(start) > expression.size()) return {};
    const std::string_view text = expression.substr(static_cast<size_t>(start) - 1);
    if (find.empty() || count == 0) return std::string(text);

    // Case-insensitive search runs on lower-cased copies of the same length.
    const std::string lowerText = compareMethod == 1 ? toLower(text) : std::string();
    const std::string lowerFind = compareMethod == 1 ? toLower(find) : std::string();
    // Offsets found in hay are applied to text, so the unchanged pieces keep their original case.
    const std::string_view hay = compareMethod == 1 ? std::string_view(lowerText) : text;
    const std::string_view needle = compareMethod == 1 ? std::string_view(lowerFind) : find;

    std::string out;
    size_t at = 0;
    int32_t done = 0;
    while (count == -1 || done < count) {
        const size_t hit = hay.find(needle, at);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(at, hit - at));
        out.append(replace);
        // The search resumes after the whole match: "aaa" with find "aa" is replaced once, leaving
        // replace followed by "a".
        at = hit + needle.size();
        ++done;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace quarvel
