/*
 * Converts script values to text, whole numbers and Booleans, failing with the engine's error
 * numbers when a value doesn't fit. Lists and records convert to none of these and fail as type
 * mismatches. toWhole does the range check for every width; toLong and toInteger only pick its
 * bounds.
 */
#include "scripting/script_values.h"

#include <cmath>
#include <cstdio>

#include "core/text.h"

namespace quarvel {
namespace {

[[noreturn]] void typeMismatch() { throw ScriptFailure{kErrTypeMismatch, "Type mismatch"}; }
[[noreturn]] void overflow() { throw ScriptFailure{kErrOverflow, "Overflow"}; }

}  // namespace

std::string toText(const ScriptValue& v) {
    switch (v.kind) {
        case ScriptValue::Kind::Empty:
            return {};
        case ScriptValue::Kind::Boolean:
            return booleanText(v.boolean);
        case ScriptValue::Kind::Number: {
            // Whole numbers below 1e15 print without a fraction, 3.0 as "3"; others use 15
            // significant digits, 0.1 as "0.1" and 1e20 as "1e+20".
            if (std::isfinite(v.number) && v.number == std::trunc(v.number) && std::fabs(v.number) < 1e15)
                return std::to_string(static_cast<int64_t>(v.number));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.15g", v.number);
            return buf;
        }
        case ScriptValue::Kind::Text:
            return v.text;
        default:
            typeMismatch();
    }
}

int64_t toWhole(const ScriptValue& v, int64_t min, int64_t max) {
    double n = 0;
    switch (v.kind) {
        case ScriptValue::Kind::Empty:
            return 0;
        case ScriptValue::Kind::Boolean:
            n = v.boolean ? -1 : 0;
            break;
        case ScriptValue::Kind::Number:
            if (!std::isfinite(v.number)) overflow();
            // Rounds in the current rounding mode; in the default mode halves go to the even
            // neighbour, 2.5 to 2 and 3.5 to 4.
            n = std::nearbyint(v.number);
            break;
        case ScriptValue::Kind::Text: {
            // Wide bounds first, so "99999" for a 16-bit value is an overflow, not a type mismatch.
            const auto parsed = parseNumber(trim(v.text), INT64_MIN / 2, INT64_MAX / 2);
            if (!parsed) typeMismatch();
            n = static_cast<double>(*parsed);
            break;
        }
        default:
            typeMismatch();
    }
    // The check is on the rounded value, so 32767.4 passes as an Integer while 32767.6 rounds to
    // 32768 and overflows.
    if (n < static_cast<double>(min) || n > static_cast<double>(max)) overflow();
    return static_cast<int64_t>(n);
}

bool toBool(const ScriptValue& v) {
    switch (v.kind) {
        case ScriptValue::Kind::Empty:
            return false;
        case ScriptValue::Kind::Boolean:
            return v.boolean;
        case ScriptValue::Kind::Number:
            return v.number != 0;
        case ScriptValue::Kind::Text: {
            const auto parsed = parseBoolean(trim(v.text));
            if (!parsed) typeMismatch();
            return *parsed;
        }
        default:
            typeMismatch();
    }
}

}  // namespace quarvel
