// Conversions of the values scripts hand the bot, with the classic rules: a Boolean read as a number is
// -1 or 0, a number out of range is an overflow, a text that is no number a type mismatch.
#pragma once

#include <cstdint>
#include <string>

#include "core/ports/script_engine.h"

namespace quarvel {

inline constexpr int kErrInvalidCall = 5;  // "Invalid procedure call or argument"
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrTypeMismatch = 13;

// These throw ScriptFailure, which the engine hands back to the calling script.
[[nodiscard]] std::string toText(const ScriptValue& v);
[[nodiscard]] int64_t toWhole(const ScriptValue& v, int64_t min, int64_t max);
[[nodiscard]] inline int32_t toLong(const ScriptValue& v) {
    return static_cast<int32_t>(toWhole(v, INT32_MIN, INT32_MAX));
}
[[nodiscard]] inline int16_t toInteger(const ScriptValue& v) {
    return static_cast<int16_t>(toWhole(v, INT16_MIN, INT16_MAX));
}
[[nodiscard]] bool toBool(const ScriptValue& v);

// The n-th argument, or Empty when the script left it out.
[[nodiscard]] inline const ScriptValue& argAt(const std::vector<ScriptValue>& args, size_t n) {
    static const ScriptValue kEmpty;
    return n < args.size() ? args[n] : kEmpty;
}

}  // namespace quarvel
