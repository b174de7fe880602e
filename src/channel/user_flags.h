// The user flag bits of chat events, and the test for "listed with the operators" of the user list.
#pragma once

#include <cstdint>

namespace quarvel {

inline constexpr uint32_t kFlagBlizzardRep = 0x01;
// On the classic servers the channel operator; other servers of the family give it to a temporary
// operator who may kick but not ban.
inline constexpr uint32_t kFlagOperator = 0x02;
// How the other servers of the family mark a real channel operator.
inline constexpr uint32_t kFlagChannelOperator = 0x08;
inline constexpr uint32_t kFlagNoUdp = 0x10;
inline constexpr uint32_t kFlagSquelched = 0x20;

// Whether the user list shows a user with the operators: on top, with the operator icon. Everything else
// (oneOps, wildcard actions, the heir) reads the classic operator flag alone.
[[nodiscard]] constexpr bool isOperatorFlags(uint32_t flags) {
    return (flags & (kFlagOperator | kFlagChannelOperator)) != 0;
}

}  // namespace quarvel
