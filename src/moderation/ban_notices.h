// The server's information lines about bans, kicks and the heir, in the forms both server families write.
// A line is read by its shape: the name, then the notice words. Reasons are user text and are never
// searched, so a reason cannot make anyone look banned.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

enum class BanNoticeKind { None, Ban, Unban, Kick, Heir };

struct BanNotice {
    BanNoticeKind kind = BanNoticeKind::None;
    std::string name;
    bool operator==(const BanNotice&) const = default;
};

// "bob was banned by op (spam)." and "bob has been banned by op (spam)." are bans; "bob was unbanned by op."
// and "bob is no longer banned from this channel." unbans; "bob was kicked ..." and "bob has been kicked by
// ..." kicks; "bob is your new designated heir." names the heir. Anything else is None. A Diablo II name
// ("Char*Account" or "*Account") is given as the account.
[[nodiscard]] BanNotice readBanNotice(std::string_view text);

}  // namespace quarvel
