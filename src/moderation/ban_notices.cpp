#include "moderation/ban_notices.h"

#include <array>

namespace quarvel {
namespace {

struct Shape {
    std::string_view words;  // what follows the name
    BanNoticeKind kind;
};

constexpr std::array<Shape, 7> kShapes{{
    {" was banned by ", BanNoticeKind::Ban},
    {" has been banned by ", BanNoticeKind::Ban},
    {" was unbanned by ", BanNoticeKind::Unban},
    {" is no longer banned from this channel.", BanNoticeKind::Unban},
    // "was kicked by" and the longer "was kicked out of the channel by" alike.
    {" was kicked ", BanNoticeKind::Kick},
    {" has been kicked by ", BanNoticeKind::Kick},
    {" is your new designated heir", BanNoticeKind::Heir},
}};

}  // namespace

BanNotice readBanNotice(std::string_view text) {
    const size_t blank = text.find(' ');
    if (blank == 0 || blank == std::string_view::npos) return {};
    const std::string_view rest = text.substr(blank);
    for (const Shape& s : kShapes) {
        if (rest.substr(0, s.words.size()) != s.words) continue;
        // A ban or kick names who did it; an unban of the second form and the heir notice end the line.
        if (s.words.back() == ' ' && rest.size() == s.words.size()) continue;
        std::string_view name = text.substr(0, blank);
        // The roster and the auto-ban list know Diablo II users by their account alone.
        if (const size_t star = name.find('*'); star != std::string_view::npos) name = name.substr(star + 1);
        if (name.empty()) return {};
        return {s.kind, std::string(name)};
    }
    return {};
}

}  // namespace quarvel
