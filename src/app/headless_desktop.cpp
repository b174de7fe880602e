/*
 * Gives the windowless Desktop port its answers through the hooks. Input boxes are cancelled.
 * Yes/no questions follow the AcceptInvites setting. Addresses are not opened. Each of these
 * outcomes is reported as a console line.
 */
#include "app/headless_desktop.h"

namespace quarvel {
namespace {

// The question on one line.
std::string oneLine(std::string text) {
    // CR and LF become spaces, so the quoted question cannot split the console line.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

void HeadlessDesktop::report(const std::string& text) const {
    if (hooks_.report) hooks_.report(text);
}

void HeadlessDesktop::inputBox(const std::string& prompt, const std::string& title, const std::string&,
                               std::function<void(std::optional<std::string>)> answer) {
    // Nobody can type an answer: the box counts as cancelled.
    report("[No window] " + title + ": \"" + oneLine(prompt) + "\" left unanswered.");
    // The callback still runs, so the caller is never left waiting.
    answer(std::nullopt);
}

void HeadlessDesktop::yesNoBox(const std::string& question, const std::string& title,
                               std::function<void(bool yes)> answer) {
    // Without an acceptInvites hook the answer is No.
    const bool yes = hooks_.acceptInvites && hooks_.acceptInvites();
    report("[No window] " + title + ": \"" + oneLine(question) + "\" answered " + (yes ? "Yes" : "No") +
           (yes ? " ([Clan] AcceptInvites=True)." : " (set [Clan] AcceptInvites=True to accept)."));
    answer(yes);
}

void HeadlessDesktop::openAddress(const std::string& urlOrPath) {
    report("[No window] Not opened: " + urlOrPath);
}

void HeadlessDesktop::endProgram() {
    if (hooks_.endProgram) hooks_.endProgram();
}

}  // namespace quarvel
