/*
 * Routes every chat report to two outputs, the daily log through LogFiles and the chat view
 * through the ConsoleSink, and stamps the time at the start of each line. atLineStart_ carries the
 * line state across calls: a segment sent with saveLine keeps the line open, and the next call
 * adds no stamp. viewLines_ tracks the view's size as one length per line. appendToView updates
 * it, and deleteFirstViewLine trims it in step with the sink once the view reaches kViewLimit.
 * While the chat lock is on, text collects in chatBuffer_ instead of the sink, and unlocking
 * replays it without logging it again.
 */
#include "core/console.h"

#include <numeric>

#include "core/bot_settings.h"
#include "core/colors.h"
#include "core/time_format.h"

namespace quarvel {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr char kColourPrefix = '\xC1';  // "Á" starts a colour code in chat text

void removeAll(std::string& text, std::string_view what) {
    // The search resumes at the erase point, so removing "ab" from "aabb" leaves "ab": the new
    // match starts before that point.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// Colour a "Á" code letter selects; `fallback` for letters without one.
Color codeColour(char code, Color fallback) {
    switch (code) {
        case 'Y':
        case '[':
            return colors::Red;
        case 'Q':
            return colors::Silver;
        case 'V':
            return colors::Magenta;
        case 'T':
        case 'U':
            return colors::Cyan;
        case 'P':
            return colors::White;
        case 'R':
            return colors::Green;
        case 'Z':
        case 'X':
            return colors::Yellow;
        default:
            return fallback;
    }
}

}  // namespace

std::string Console::stamp() const {
    const LocalTime now = clock_.localTime();
    // The time comes from the injected clock; UseMilli selects the format with milliseconds.
    return settings_.UseMilli ? formatTimeMilli(now) : formatTime(now);
}

void Console::AddChat(std::string_view txt, Color color, bool saveLine, bool noColor) {
    addChat(txt, color, saveLine, noColor, /*toLog=*/true);
}

void Console::AddChat(std::initializer_list<std::pair<std::string_view, Color>> segments) {
    size_t left = segments.size();
    // --left > 0 holds for every segment but the last, so for three segments saveLine runs true,
    // true, false.
    for (const auto& [text, color] : segments) AddChat(text, color, --left > 0);
}

void Console::addChat(std::string_view txt, Color color, bool saveLine, bool noColor, bool toLog) {
    // With both outputs off nothing happens at all, and atLineStart_ keeps its old value.
    if (!settings_.Logging && !settings_.ChatWindow) return;
    const std::string when = stamp();

    if (toLog) {
        // Only text that opens a line gets the bracketed stamp in the log. The log line ends with
        // CR LF unless saveLine keeps it open.
        logs_.WriteLogText(atLineStart_ ? "[" + when + "]" + std::string(txt) : std::string(txt));
        if (!saveLine) logs_.WriteLogText(kCrLf);
    }

    if (settings_.ChatWindow) {
        if (chatLocked_) {
            // No stamp is added for the first text put into an empty buffer.
            if (atLineStart_ && !chatBuffer_.empty()) chatBuffer_ += "[" + when + "]";
            chatBuffer_ += txt;
            if (!saveLine) chatBuffer_ += kCrLf;
            // Past 5000 characters the held text is dropped and replaced by this notice, which is
            // then all that the unlock dumps.
            if (chatBuffer_.size() > kLockBufferLimit)
                chatBuffer_ = "Buffer is too large and has been cleared.";
        } else {
            std::string text(txt);
            // A rich-text view would take this as markup; slashes keep it plain.
            if (text.find("{\\rtf") != std::string::npos)
                for (char& c : text)
                    if (c == '\\') c = '/';
            sink_.beginUpdate();
            // One line is dropped per call, so a long append can leave the view above kViewLimit.
            if (viewLength() >= kViewLimit) deleteFirstViewLine();
            // A stamp begins a new view line through rtbTimeStamp. On an empty view it is written
            // even when the call continues a line.
            if (atLineStart_ || viewLines_.empty()) rtbTimeStamp("[" + when + "]", colors::White);
            writeColoured(text, color, noColor);
            sink_.endUpdate();
        }
    }
    // The line state is updated whichever output took the text, the lock buffer included.
    atLineStart_ = !saveLine;
}

void Console::writeColoured(std::string_view txt, Color color, bool noColor) {
    std::string text(txt);
    // With FilterColor 1, sequences of the byte 0xFF and 'c' are stripped in order: those followed
    // by a digit 1 to 9, then the four listed three-byte forms, then any remaining bare pair.
    if (settings_.FilterColor == 1 && text.find("\xFF"
                                                "c") != std::string::npos) {
        for (char d = '1'; d <= '9'; ++d)
            removeAll(text, std::string("\xFF"
                                        "c") +
                                d);
        for (std::string_view code : {"\xFF"
                                      "c:",
                                      "\xFF"
                                      "c;",
                                      "\xFF"
                                      "ci",
                                      "\xFF"
                                      "cb"})
            removeAll(text, code);
        removeAll(text,
                  "\xFF"
                  "c");
    }
    // FilterColor 2 shows the text, "Á" bytes included, whole in the base colour, and so does text
    // with no "Á".
    if (noColor || text.find(kColourPrefix) == std::string::npos || settings_.FilterColor == 2) {
        appendToView(text, color);
        return;
    }
    // The '-' placeholder gives the first segment a leading character to drop, like the code
    // letter of later ones. "hiÁRyo" becomes "-hiÁRyo": "-hi" shows "hi" in the base colour and
    // "Ryo" shows "yo" in green.
    if (text.front() != kColourPrefix) text.insert(text.begin(), '-');
    size_t start = 0;
    bool first = true;
    for (;;) {
        const size_t next = text.find(kColourPrefix, start);
        const std::string_view seg = std::string_view(text).substr(
            start, next == std::string::npos ? std::string::npos : next - start);
        // Segment 0 starts with the placeholder, later ones with their code letter; neither is shown.
        if (!seg.empty()) {
            // FilterColor 1 keeps the base colour for every segment and ignores the code letters.
            const Color c = (first || settings_.FilterColor == 1) ? color : codeColour(seg.front(), color);
            // A segment holding only its code letter shows nothing.
            if (seg.size() > 1) appendToView(seg.substr(1), c);
        }
        if (next == std::string::npos) break;
        first = false;
        start = next + 1;
    }
}

void Console::rtbTimeStamp(std::string_view txtOne, Color clrOne) {
    if (!viewLines_.empty())
        appendToView(std::string(kCrLf) + std::string(txtOne), clrOne);
    else
        appendToView(txtOne, clrOne);
}

// Each CR LF closes the current line entry and opens one of length 0. On an empty view, "ab\r\ncd"
// leaves entries 2 and 2.
void Console::appendToView(std::string_view text, Color color) {
    if (text.empty()) return;
    sink_.append(text, color, settings_.FontSize);
    if (viewLines_.empty()) viewLines_.push_back(0);
    size_t start = 0;
    for (;;) {
        const size_t br = text.find(kCrLf, start);
        viewLines_.back() += (br == std::string_view::npos ? text.size() : br) - start;
        if (br == std::string_view::npos) break;
        viewLines_.push_back(0);
        start = br + kCrLf.size();
    }
}

void Console::deleteFirstViewLine() {
    // The oldest tracked line and the sink's first line are removed together, keeping the two in
    // step.
    if (viewLines_.size() > 1) {
        viewLines_.pop_front();
        sink_.deleteFirstLine();
    } else {
        clearView();  // one endless line: nothing to cut at, so start afresh
    }
}

size_t Console::viewLength() const {
    if (viewLines_.empty()) return 0;
    // Line lengths plus 2 per break: lines of 3 and 4 characters give 3 + 4 + 2 = 9.
    return std::accumulate(viewLines_.begin(), viewLines_.end(), size_t{0}) +
           kCrLf.size() * (viewLines_.size() - 1);
}

void Console::clearView() {
    viewLines_.clear();
    sink_.clear();
}

void Console::setViewFontSize(int points) {
    // Only the view's font is recorded here; appendToView still writes at settings_.FontSize.
    viewFontSize_ = points;
    sink_.setFontSize(points);
}

void Console::toggleChatLock() {
    if (!chatLocked_) {
        // The notice is added before locking, so it still reaches the view.
        AddChat("Chat window locked, temporarily storing text in buffer", colors::Magenta);
        chatLocked_ = true;
        chatBuffer_.clear();
    } else {
        // Unlocking first lets the notice and the replay reach the view instead of the buffer.
        chatLocked_ = false;
        AddChat("Chat window unlocked, dumping buffer...", colors::Magenta);
        const std::string held = std::move(chatBuffer_);
        chatBuffer_.clear();
        // noColor shows the held text as stored, without "Á" decoding, in white.
        addChat(held, colors::White, false, true, /*toLog=*/false);  // already logged while locked
    }
}

void Console::LogError(long number, std::string_view description) {
    // fatalErrorCount_ starts at 0, so the third counted error makes it 3 and calls the handler.
    // Each later counted error calls it again.
    if (number != 93) ++fatalErrorCount_;  // 93: a malformed wildcard pattern is the user's, not ours
    const std::string report = ",;Error #" + std::to_string(number) + " " + std::string(description) + ";,";
    logs_.LogDebug(report);
    // The same report goes to the debug log, to the errors file with a leading blank, and to the
    // console in orange.
    logs_.appendError(" " + report);
    AddChat(report, colors::Orange);
    if (fatalErrorCount_ > 2 && onFatal_) onFatal_();
}

}  // namespace quarvel
