// The messages between the bot and its script-host process: a frame is a 4-byte little-endian length and
// that many bytes, the first of them the message type. Values travel as a kind byte and their data.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/script_engine.h"

namespace quarvel::script_wire {

// A frame longer than this is refused: no message of the protocol comes near it.
constexpr uint32_t kMaxFrame = 256u * 1024 * 1024;

enum class Type : uint8_t {
    // bot to host
    Reset = 'X',      // drop every module and object
    AddObject = 'O',  // id, name, members global, members (name, kind)
    AddCode = 'C',    // module, code                         -> Result
    Run = 'U',        // module, procedure, arguments         -> Result
    Evaluate = 'E',   // expression                           -> Result
    Answer = 'A',     // the answer to a Call: ok, then a value or a failure (number, description)
    // host to bot
    Call = 'K',    // object id, operation, member, values    -> Answer
    Result = 'R',  // ok, then a value or an error (number, description, line, column, source)
};

enum class Operation : uint8_t { Call = 0, Get = 1, Set = 2 };

// A malformed message.
struct WireError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds one frame; finish() fills in its length.
class Writer {
  public:
    explicit Writer(Type type);
    Writer& u8(uint8_t v);
    Writer& u32(uint32_t v);
    Writer& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Writer& f64(double v);
    Writer& text(std::string_view s);
    Writer& value(const ScriptValue& v);
    Writer& values(const std::vector<ScriptValue>& vs);
    Writer& error(const ScriptError& e);
    [[nodiscard]] const std::string& finish();

  private:
    std::string out_;
};

// Reads one frame's body (without its length); every read is checked against the end.
class Reader {
  public:
    explicit Reader(std::string_view body) : in_(body) {}
    [[nodiscard]] Type type();
    [[nodiscard]] uint8_t u8();
    [[nodiscard]] uint32_t u32();
    [[nodiscard]] int32_t i32() { return static_cast<int32_t>(u32()); }
    [[nodiscard]] double f64();
    [[nodiscard]] std::string text();
    [[nodiscard]] ScriptValue value() { return value(0); }
    [[nodiscard]] std::vector<ScriptValue> values();
    [[nodiscard]] ScriptError error();

  private:
    [[nodiscard]] ScriptValue value(int depth);
    [[nodiscard]] std::string_view take(size_t n);
    [[nodiscard]] uint32_t count();  // an element count, bounded by what is left
    std::string_view in_;
};

}  // namespace quarvel::script_wire
