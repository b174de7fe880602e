/*
 * Runs the bot without a window. The constructor gives the Bot its Qt ports, a terminal console
 * and a roster that shows nothing, then connects the desktop hooks and sends the console's lines
 * to standard output. start() claims the folder through the control socket before the load step.
 * readInput() watches a descriptor, and every typed line goes through typed() into the bot's input
 * line, whether it comes from there or from the control server.
 */
#include "app/headless_bot.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <ostream>

#include "core/colors.h"
#include "core/input_line.h"
#include "core/text.h"

namespace quarvel {

// Members are built in declaration order, so scripts_, console_ and the other ports exist before
// bot_, which is handed references to them. The console's flush runs from the event loop after the
// current work, not inside the call that asked for it. A serverPort of 0 falls back to
// ConnectionManager::kBnetPort.
HeadlessBot::HeadlessBot(const std::filesystem::path& folder, Options options, std::ostream& errors)
    : folder_(folder),
      errors_(errors),
      scripts_(options.scriptHost),
      console_([this] { QTimer::singleShot(0, [this] { console_.flush(); }); }),
      bot_(BotPorts{clock_, timers_, console_, desktop_, http_, bnet_, bnls_, hostLookup_, roster_, errors,
                    scripts_},
           folder,
           BotOptions{{},
                      options.serverPort ? options.serverPort : ConnectionManager::kBnetPort,
                      ConnectionManager::kBnlsPort}),
      control_(console_, [this](const std::string& line) { typed(line); }) {
    // The hooks are set here, after bot_ exists, because each one reads bot_. Ending the program
    // leaves the Qt event loop with code 0.
    desktop_.setHooks({[this] { return bot_.settings().AcceptInvites; },
                       [this](const std::string& text) { bot_.report(text, colors::Yellow); },
                       [] { QCoreApplication::exit(0); }});
    // The colour flag is captured by value because options does not outlive the constructor.
    console_.addListener(
        [this, colour = options.colour](const ConsoleLine& line) { writeOut(renderLine(line, colour)); });
}

HeadlessBot::~HeadlessBot() = default;

bool HeadlessBot::start() {
    const ControlServer::Started started = control_.listen(folder_);
    switch (started.outcome) {
        case ControlServer::Outcome::OtherBot:
            errors_ << "quarvel: " << started.message << std::endl;
            return false;
        case ControlServer::Outcome::Failed:
            // The bot can run without it; only attaching is lost.
            errors_ << "quarvel: " << started.message << " (no terminal can attach)" << std::endl;
            break;
        case ControlServer::Outcome::Listening:
            break;
    }
    bot_.Load();
    // Without a window there is nothing to wait for before the rest of the start-up.
    bot_.onMainWindowShown();
    // The listen failure has already gone to errors_. It is repeated on the console after the
    // load, so it also shows among the bot's own lines.
    if (started.outcome == ControlServer::Outcome::Failed) bot_.report(started.message, colors::Orange);
    return true;
}

void HeadlessBot::writeOut(const std::string& text) {
    // write() may take only part of the text, so the loop goes on from `done`. An interrupted call
    // is retried. Any other error stops all later output for good.
    for (size_t done = 0; stdoutOpen_ && done < text.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            stdoutOpen_ = false;  // nobody reads any more (a closed terminal): the bot runs on
    }
}

void HeadlessBot::readInput(int fd) {
    inputFd_ = fd;
    // The notifier fires from the event loop whenever `fd` has data to read or has reached its
    // end.
    input_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(input_.get(), &QSocketNotifier::activated, [this] { onInput(); });
}

void HeadlessBot::onInput() {
    char chunk[4096];
    const ssize_t n = ::read(inputFd_, chunk, sizeof chunk);
    // Nothing was read yet, so wait for the next notification.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        // The end of input ends the typing, never the bot.
        input_->setEnabled(false);
        // A last line with no newline is still typed, e.g. "say hi" followed by end of input.
        if (!inputBuffer_.empty()) typed(std::exchange(inputBuffer_, {}));
        skippingLine_ = false;
        return;
    }
    std::string_view input(chunk, static_cast<size_t>(n));
    if (skippingLine_) {
        // The rest of a line too long to be typed: none of it is a line of its own.
        const size_t end = input.find('\n');
        if (end == std::string_view::npos) return;
        input.remove_prefix(end + 1);
        skippingLine_ = false;
    }
    inputBuffer_.append(input);
    std::vector<std::string> lines;
    size_t start = 0;
    // Only complete lines are taken, and a trailing CR is dropped for CRLF input. For example, the
    // buffer "ab\r\ncd" gives the line "ab" and keeps "cd" for the next read.
    for (size_t end; (end = inputBuffer_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = inputBuffer_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    inputBuffer_.erase(0, start);
    // What remains is one unfinished line. If it is already longer than kMaxLine, it is dropped,
    // and the rest of it is skipped up to its newline.
    if (inputBuffer_.size() > ControlServer::kMaxLine) {  // no line is that long
        inputBuffer_.clear();
        skippingLine_ = true;
    }
    for (const std::string& line : lines) typed(line);
}

void HeadlessBot::typed(const std::string& utf8Line) {
    // Valid UTF-8 is turned into the bot's one-byte text. Other bytes pass unchanged. A reply
    // shortcut may rewrite the line into a whisper to lastWhisperer().
    std::string bytes = isValidUtf8(utf8Line) ? utf8ToCp1252(utf8Line) : utf8Line;
    if (const auto reply = replyShortcut(bytes, bot_.lastWhisperer())) bytes = *reply;
    bot_.inputLine(bytes);
}

}  // namespace quarvel
