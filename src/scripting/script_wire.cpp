/*
 * Encodes and decodes the frames exchanged with the script host. A Writer appends fields in call
 * order after a length placeholder and the type byte, and finish() fills in the length. A Reader
 * takes the same fields in the same order from the body after the length, and throws WireError on
 * anything short, oversized or unknown. The two sides must call matching methods in matching
 * order, as value and error do here.
 */
#include "scripting/script_wire.h"

#include <cstring>

namespace quarvel::script_wire {
namespace {

// Deeper values are refused: the engine never makes them, and decoding stays within the stack.
constexpr int kMaxDepth = 64;

}  // namespace

Writer::Writer(Type type) {
    out_.reserve(64);
    // Four zero bytes hold the length's place until finish() overwrites them.
    out_.append(4, '\0');
    out_.push_back(static_cast<char>(type));
}

Writer& Writer::u8(uint8_t v) {
    out_.push_back(static_cast<char>(v));
    return *this;
}

Writer& Writer::u32(uint32_t v) {
    // Least significant byte first: 0x01020304 goes out as 04 03 02 01.
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out_.append(b, 4);
    return *this;
}

Writer& Writer::f64(double v) {
    char b[8];
    // The double's bytes go out as they lie in memory, so both processes must share one byte order
    // and format.
    std::memcpy(b, &v, 8);
    out_.append(b, 8);
    return *this;
}

Writer& Writer::text(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    out_.append(s);
    return *this;
}

Writer& Writer::value(const ScriptValue& v) {
    u8(static_cast<uint8_t>(v.kind));
    switch (v.kind) {
        case ScriptValue::Kind::Empty:
            break;
        case ScriptValue::Kind::Boolean:
            u8(v.boolean ? 1 : 0);
            break;
        case ScriptValue::Kind::Number:
            f64(v.number);
            break;
        case ScriptValue::Kind::Text:
            text(v.text);
            break;
        case ScriptValue::Kind::List:
            values(v.list);
            break;
        case ScriptValue::Kind::Record:
            // A record is a count, then name and value pairs in the order of its fields.
            u32(static_cast<uint32_t>(v.fields.size()));
            for (const auto& [name, field] : v.fields) {
                text(name);
                value(field);
            }
            break;
    }
    return *this;
}

Writer& Writer::values(const std::vector<ScriptValue>& vs) {
    u32(static_cast<uint32_t>(vs.size()));
    for (const ScriptValue& v : vs) value(v);
    return *this;
}

Writer& Writer::error(const ScriptError& e) {
    i32(e.number);
    text(e.description);
    i32(e.line);
    i32(e.column);
    return text(e.source);
}

const std::string& Writer::finish() {
    // The length counts the type byte and the body but not its own four bytes, so a bare Reset
    // frame is 01 00 00 00 'X'.
    const uint32_t n = static_cast<uint32_t>(out_.size() - 4);
    for (int i = 0; i < 4; ++i) out_[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
    return out_;
}

std::string_view Reader::take(size_t n) {
    // The check comes before anything is consumed, so a short message throws without moving the
    // read position.
    if (n > in_.size()) throw WireError("message ends early");
    const std::string_view part = in_.substr(0, n);
    in_.remove_prefix(n);
    return part;
}

Type Reader::type() { return static_cast<Type>(u8()); }

uint8_t Reader::u8() { return static_cast<uint8_t>(take(1)[0]); }

uint32_t Reader::u32() {
    const std::string_view b = take(4);
    uint32_t v = 0;
    // Builds the value from the last byte down, undoing u32's order: 04 03 02 01 reads back as
    // 0x01020304.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return v;
}

double Reader::f64() {
    double v;
    std::memcpy(&v, take(8).data(), 8);
    return v;
}

std::string Reader::text() { return std::string(take(u32())); }

uint32_t Reader::count() {
    const uint32_t n = u32();
    // Every element takes at least its kind byte.
    if (n > in_.size()) throw WireError("count beyond the message");
    return n;
}

ScriptValue Reader::value(int depth) {
    // Top-level values start at depth 0 and each list or record level adds one, so nesting beyond
    // 64 fails before the recursion goes deeper.
    if (depth > kMaxDepth) throw WireError("value nested too deeply");
    ScriptValue v;
    const uint8_t kind = u8();
    switch (static_cast<ScriptValue::Kind>(kind)) {
        case ScriptValue::Kind::Empty:
            return v;
        case ScriptValue::Kind::Boolean:
            return ScriptValue::of(u8() != 0);
        case ScriptValue::Kind::Number:
            return ScriptValue::of(f64());
        case ScriptValue::Kind::Text:
            return ScriptValue::of(text());
        case ScriptValue::Kind::List: {
            const uint32_t n = count();
            v.kind = ScriptValue::Kind::List;
            v.list.reserve(n);
            for (uint32_t i = 0; i < n; ++i) v.list.push_back(value(depth + 1));
            return v;
        }
        case ScriptValue::Kind::Record: {
            const uint32_t n = count();
            v.kind = ScriptValue::Kind::Record;
            v.fields.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                std::string name = text();
                v.fields.emplace_back(std::move(name), value(depth + 1));
            }
            return v;
        }
    }
    // A kind byte outside the six known kinds falls out of the switch to here.
    throw WireError("unknown value kind " + std::to_string(kind));
}

std::vector<ScriptValue> Reader::values() {
    const uint32_t n = count();
    std::vector<ScriptValue> out;
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) out.push_back(value(0));
    return out;
}

ScriptError Reader::error() {
    ScriptError e;
    e.number = i32();
    e.description = text();
    e.line = i32();
    e.column = i32();
    e.source = text();
    return e;
}

}  // namespace quarvel::script_wire
