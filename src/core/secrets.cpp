#include "core/secrets.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quarvel {
namespace {

bool wordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The secret stands whole at `at`: a short password must not eat the middle of an ordinary word.
bool standsWhole(std::string_view text, size_t at, size_t size) {
    return (at == 0 || !wordByte(text[at - 1])) && (at + size == text.size() || !wordByte(text[at + size]));
}

std::string hideOne(std::string_view text, std::string_view secret) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(secret); at != std::string_view::npos; at = text.find(secret, at + 1)) {
        if (at < from || !standsWhole(text, at, secret.size())) continue;
        out.append(text.substr(from, at - from)).append(kHiddenSecret);
        from = at + secret.size();
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

std::string hideSecrets(std::string_view text, const BotSettings& settings, const BotConfig& config) {
    std::array<std::string_view, 4> secrets{settings.Password, config.password, config.cdkey, config.expkey};
    // The longest first, so that a secret inside another is not left half shown.
    std::sort(secrets.begin(), secrets.end(),
              [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    std::string out(text);
    for (std::string_view secret : secrets)
        if (!secret.empty()) out = hideOne(out, secret);
    return out;
}

}  // namespace quarvel
