#include "channel/greeter.h"

#include "core/stored_text.h"
#include "core/time_format.h"

namespace quarvel {
namespace {

void replaceAll(std::string& text, std::string_view code, std::string_view by) {
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + by.size()))
        text.replace(at, code.size(), by);
}

}  // namespace

std::string Greeter::FillTemplate(std::string_view text, std::optional<std::string_view> user,
                                  int32_t ping) const {
    std::string out(text);
    if (out.empty()) return out;
    replaceAll(out, "^B", chat_.BotName);
    if (user) replaceAll(out, "^U", *user);
    replaceAll(out, "^P", std::to_string(ping));
    replaceAll(out, "^T", formatTime(clock_.localTime()));
    replaceAll(out, "^C", chat_.CurrentChannel);
    replaceAll(out, "^G", channel_.Product);
    replaceAll(out, "^V", version_);
    // A template that is no command does not become one through what a code stands for: the channel's
    // name, chosen by whoever moved the bot, may begin with "/".
    if (!beginsWithSlash(text)) out = withoutLeadingSlash(std::move(out));
    return out;
}

void Greeter::GreetUser(const std::string& name, int32_t ping, int access) {
    if (chat_.FloodMode > 0 || !s_.GreetOn || s_.CommandMode == 0) return;
    if (s_.RanksFile && access != 0) {
        if (const auto greet = ranks_.rankGreeting(name)) {
            queue_.QueueLine(FillTemplate(*greet, name, ping), 1);
            return;
        }
    }
    if (!s_.GreetMsg.empty()) queue_.QueueLine(FillTemplate(s_.GreetMsg, name, ping), 1);
}

void Greeter::IdleTick() {
    if (s_.IdleMsg.empty() || s_.IdleTime == 0 || s_.CommandMode == 0 || !s_.IdleOn) return;
    // Like greets, idles wait out a flood; the count does not run on meanwhile.
    if (chat_.FloodMode > 0) return;
    const int64_t n = idleCount_;
    ++idleCount_;
    if ((n + 1) * 30000 >= s_.IdleTime) {
        queue_.QueueLine(FillTemplate(s_.IdleMsg, std::nullopt, 0), 1);
        idleCount_ = 0;
    }
}

void Greeter::SetIdleMessage(std::string_view text) {
    s_.IdleMsg = std::string(text);
    settingsFile_.writeKey("GreetIdle", "IdleMsg", text);
}

void Greeter::SetGreetMessage(std::string_view text) {
    s_.GreetMsg = std::string(text);
    settingsFile_.writeKey("GreetIdle", "GreetMsg", text);
}

}  // namespace quarvel
