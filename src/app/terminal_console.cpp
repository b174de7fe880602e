#include "app/terminal_console.h"

#include <unistd.h>

#include <algorithm>

#include "core/text.h"

namespace quarvel {

std::string ConsoleLine::plain() const {
    std::string text;
    for (const auto& [segment, colour] : segments) text += segment;
    return text;
}

std::string renderLine(const ConsoleLine& line, bool colour) {
    if (!colour) return line.plain() + "\n";
    std::string out;
    for (const auto& [segment, c] : line.segments) {
        // Colours are 0x00BBGGRR.
        out += "\x1b[38;2;" + std::to_string(c & 0xFF) + ";" + std::to_string((c >> 8) & 0xFF) + ";" +
               std::to_string((c >> 16) & 0xFF) + "m" + segment;
    }
    return out + "\x1b[0m\n";
}

bool colourWanted(int fd, bool noColorSet) { return !noColorSet && isatty(fd) == 1; }

int TerminalConsole::addListener(std::function<void(const ConsoleLine&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void TerminalConsole::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void TerminalConsole::append(std::string_view text, Color color, int) {
    size_t start = 0;
    for (;;) {
        const size_t br = text.find("\r\n", start);
        addText(text.substr(start, br == std::string_view::npos ? std::string_view::npos : br - start),
                color);
        if (br == std::string_view::npos) break;
        if (open_ || !breakSpent_) finishLine();
        breakSpent_ = false;
        start = br + 2;
    }
}

void TerminalConsole::addText(std::string_view bytes, Color color) {
    if (bytes.empty()) return;
    std::string text = toDisplayUtf8(bytes);
    // Control characters from the chat would steer the terminal; only tabs pass. The C1 controls (U+0080
    // to U+009F, two bytes in UTF-8) include the terminals' 8-bit escape and command introducers.
    std::string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
            safe += '?';
            ++i;
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            safe += '?';
        } else {
            safe += static_cast<char>(c);
        }
    }
    text = std::move(safe);
    if (!current_.segments.empty() && current_.segments.back().second == color)
        current_.segments.back().first += text;
    else
        current_.segments.emplace_back(std::move(text), color);
    open_ = true;
    breakSpent_ = false;
}

void TerminalConsole::endUpdate() {
    if (!open_ || flushRequested_) return;
    flushRequested_ = true;
    if (requestFlush_) requestFlush_();
}

void TerminalConsole::flush() {
    flushRequested_ = false;
    if (!open_) return;
    finishLine();
    breakSpent_ = true;
}

void TerminalConsole::finishLine() {
    ConsoleLine line = std::move(current_);
    current_ = {};
    open_ = false;
    backlog_.push_back(line);
    if (backlog_.size() > kBacklog) backlog_.pop_front();
    // A listener may remove itself (a terminal that went away).
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener(line);
}

}  // namespace quarvel
