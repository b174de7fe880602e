/*
 * Checks and reshapes text that is stored or said again. holdsControlBytes feeds refuseStoredText,
 * which turns a hit into the refusal shown to the user. asOneLine and withoutLeadingSlash rework
 * an answer line instead of rejecting it.
 */
#include "core/stored_text.h"

namespace quarvel {

bool holdsControlBytes(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The test `byte < 0x20` covers CR, LF and NUL. DEL (0x7F) and every byte from 0x80 up are
        // allowed.
        if (byte < 0x20 && c != '\t') return true;
    }
    return false;
}

std::optional<std::string> refuseStoredText(std::string_view field, std::string_view value) {
    if (!holdsControlBytes(value)) return std::nullopt;
    return "The " + std::string(field) + " cannot contain line breaks or control characters.";
}

std::string asOneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

bool beginsWithSlash(std::string_view line) {
    const size_t first = line.find_first_not_of(' ');
    return first != std::string_view::npos && line[first] == '/';
}

std::string withoutLeadingSlash(std::string line) {
    // find_first_not_of("/ ") also skips blanks between slashes, so " / /x" becomes "x". A line of
    // nothing but slashes gives npos, and erase(0, npos) empties it.
    if (beginsWithSlash(line)) line.erase(0, line.find_first_not_of("/ "));
    return line;
}

}  // namespace quarvel
