/*
 * Splits an Exec line into argument words without a shell. splitExecLine walks blanks and double
 * quotes to build each word, drops field codes that stand as a word of their own, and passes other
 * unquoted words through withoutFieldCodes.
 */
#include "extras/media/exec_line.h"

namespace quarvel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isFieldCode(std::string_view word) {
    constexpr std::string_view kCodes = "fFuUdDnNickvm";
    return word.size() == 2 && word[0] == '%' && kCodes.find(word[1]) != std::string_view::npos;
}

// "%%" stands for "%"; any other field code inside a word expands to nothing.
std::string withoutFieldCodes(const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        // A '%' at the very end is kept as it is. Otherwise the pair is consumed: "%%" yields "%",
        // and "a%fb" yields "ab".
        if (word[i] != '%' || i + 1 == word.size()) {
            out += word[i];
            continue;
        }
        if (word[i + 1] == '%') out += '%';
        ++i;
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> splitExecLine(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::string word;
        bool quoted = false;
        bool hadQuotes = false;
        // Inside quotes, blanks belong to the word. The quote characters themselves are never
        // kept, so "a"b c"" is one word, "ab c".
        for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
                hadQuotes = true;
            } else if (quoted && c == '\\' && i + 1 < line.size() &&
                       std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
                word += line[++i];
            } else {
                word += c;
            }
        }
        if (quoted) return std::nullopt;
        // A quoted word skips both steps, so a quoted "%f" or "%%" is kept exactly as written.
        if (!hadQuotes && isFieldCode(word)) continue;
        words.push_back(hadQuotes ? word : withoutFieldCodes(word));
    }
    // A line made only of field codes gives no words. A first word of "" names no program.
    if (words.empty() || words.front().empty()) return std::nullopt;
    return words;
}

}  // namespace quarvel
