#include "moderation/channel_sweep.h"

#include <algorithm>
#include <vector>

#include "core/colors.h"
#include "core/text.h"

namespace quarvel {
namespace {

constexpr std::string_view kHeading = "Users in channel";
constexpr std::string_view kDone = "[Bot] Done Entering Channel-Sweep into BotQue";
std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Operators are listed as "[NAME]": every test and every action takes the name inside.
std::string_view listedName(std::string_view listed) {
    const bool bracketed =
        listed.size() > 2 && listed.front() == '[' && listed.back() == ']' && listed == upperAscii(listed);
    return bracketed ? listed.substr(1, listed.size() - 2) : listed;
}

// Characters account names may hold; a line with anything else is no list of names.
bool isNameCharacter(unsigned char c) {
    if (c <= ' ' || c == 0x7F) return false;
    return c != ',' && c != ':' && c != '"' && c != '\'' && c != '!' && c != '?' && c != ';';
}

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

}  // namespace

ChannelSweep::ChannelSweep(Timers& timers, Console& console, const ChatState& chat, LineQueue& queue,
                           StoredLists& lists, const UserAccess& users)
    : console_(console), chat_(chat), queue_(queue), lists_(lists), users_(users) {
    timChannel_ = timers.createTimer("timChannel", [this] {
        EndSweep();
        done();
    });
    timChannel_->setInterval(100);
}

void ChannelSweep::StartSweep(std::string_view channel, std::string_view speaker, int16_t access,
                              uint8_t mode) {
    SweepMode_ = mode;
    speaker_ = std::string(speaker);
    blankListRunning_ = false;
    queue_.QueueLine("/who " + std::string(channel), 3);
    SweepAccess_ = access;
}

void ChannelSweep::SweepLine(std::string_view text) {
    if (text.substr(0, kHeading.size()) == kHeading) {
        // "Users in channel x:" heads the documented list; the other family puts the names on the same line
        // after ": ".
        const size_t colon = text.rfind(": ");
        if (colon != std::string_view::npos) (void)blankSeparatedList(text.substr(colon + 2));
        return;
    }
    if (blankListRunning_ && blankSeparatedList(text)) return;
    const std::vector<std::string_view> parts = splitAt(text, ", ");
    // Names hold no blanks: "You are not a channel operator, so ..." is no list of two users.
    const bool blankInAName = std::any_of(
        parts.begin(), parts.end(), [](std::string_view p) { return p.find(' ') != std::string_view::npos; });
    if (blankListRunning_ || blankInAName) {
        // Any other line ends the list.
        EndSweep();
        done();
        return;
    }
    timChannel_->setEnabled(true);
    for (std::string_view part : parts) {
        // An answer to one of the sweep's own lines may have ended it meanwhile.
        if (SweepMode_ == None) return;
        if (!part.empty()) sweepUser(part);
    }
    if (parts.size() == 1 && SweepMode_ != None) {
        // A single name is the list's last line.
        done();
        EndSweep();
        SweepAccess_ = 0;
    }
}

// The other family's list gives no sign of its last line: it ends by the timer, 100 ms after the first,
// or by a line that is no list of names.
bool ChannelSweep::blankSeparatedList(std::string_view names) {
    if (names.empty() || names.front() == ' ' || names.back() == ' ' ||
        names.find("  ") != std::string_view::npos)
        return false;
    if (!std::all_of(names.begin(), names.end(),
                     [](char c) { return c == ' ' || isNameCharacter(static_cast<unsigned char>(c)); }))
        return false;
    timChannel_->setEnabled(true);
    blankListRunning_ = true;
    for (std::string_view name : splitAt(names, " ")) {
        if (SweepMode_ == None) break;
        sweepUser(name);
    }
    return true;
}

bool ChannelSweep::spared(std::string_view name) const {
    if (!chat_.BotName.empty() && equalsNoCase(name, chat_.BotName)) return true;
    return lists_.IsOnSafelist(name) || users_.GetAccess(name) >= SweepAccess_ ||
           !users_.CanModerate(speaker_, name);
}

void ChannelSweep::sweepUser(std::string_view listed) {
    if (SweepMode_ == None) return;
    const std::string_view name = listedName(listed);
    if (name.empty() || spared(name)) return;
    const std::string n(name);
    const uint8_t mode = SweepMode_;
    if (mode == Ban || mode == Shitlist || mode == Exile) queue_.QueueLine("/ban " + n, 2);
    if (mode == Squelch || mode == Exile) queue_.QueueLine("/squelch " + n, 1);
    if (mode == Shitlist || mode == Exile) lists_.AddToShitlist(n);
}

void ChannelSweep::EndSweep() {
    if (SweepMode_ == Shitlist || SweepMode_ == Exile) (void)lists_.SaveShitlist(false);
    SweepMode_ = None;
    blankListRunning_ = false;
    timChannel_->setEnabled(false);
}

void ChannelSweep::done() { console_.AddChat(std::string(kDone), colors::LightGreen); }

void ChannelSweep::stop() { timChannel_->setEnabled(false); }

}  // namespace quarvel
