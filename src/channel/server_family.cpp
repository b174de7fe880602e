#include "channel/server_family.h"

namespace quarvel {
namespace {

constexpr std::string_view kMessageQuota = "Your message quota has been exceeded!";
// A line refused for its length does not count on the server, but tells that it keeps a quota.
constexpr std::string_view kLineQuota = "Your line length quota has been exceeded!";
constexpr std::string_view kCommandQuotaHead = "You are sending commands to ";
constexpr std::string_view kCommandQuotaTail =
    " too quickly and risk being disconnected for flooding. Please slow down.";

constexpr std::string_view kWelcomeHead = "Hello ";
constexpr std::string_view kWelcomeMiddle = ", welcome to ";
constexpr std::string_view kVersionHead = "Running version ";
constexpr std::string_view kVersionMiddle = " on ";

// head + at least one character + middle + at least one character + tail.
bool hasShape(std::string_view text, std::string_view head, std::string_view middle, std::string_view tail) {
    if (text.size() < head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail))
        return false;
    const std::string_view inner = text.substr(head.size(), text.size() - head.size() - tail.size());
    const size_t at = inner.find(middle);
    return at != std::string_view::npos && at > 0 && at + middle.size() < inner.size();
}

}  // namespace

bool isQuotaError(std::string_view text) {
    if (text == kMessageQuota || text == kLineQuota) return true;
    return text.size() > kCommandQuotaHead.size() + kCommandQuotaTail.size() &&
           text.starts_with(kCommandQuotaHead) && text.ends_with(kCommandQuotaTail);
}

bool showsOpenFamily(std::string_view text) {
    return isQuotaError(text) || hasShape(text, kWelcomeHead, kWelcomeMiddle, "!") ||
           hasShape(text, kVersionHead, kVersionMiddle, ".");
}

}  // namespace quarvel
