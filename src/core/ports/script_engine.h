// The script engine that runs the owner's scripts: modules of code, named procedures called with
// arguments, and objects of the bot made known to the code by name. Texts cross it as the bot's 8-bit
// text; the binding converts at its edge.
//
// Re-entrancy: an object's members are called from inside run(), evaluate() or addCode(), and may call
// run() and evaluate() again (a script running a command that raises another script event). reset() is
// never called while any of them is on the stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel {

// One value passed to or from a script.
struct ScriptValue {
    enum class Kind { Empty, Boolean, Number, Text, List, Record };
    Kind kind = Kind::Empty;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<ScriptValue> list;                            // a List's elements
    std::vector<std::pair<std::string, ScriptValue>> fields;  // a Record's named fields, in order

    ScriptValue() = default;
    static ScriptValue of(bool b) {
        ScriptValue v;
        v.kind = Kind::Boolean;
        v.boolean = b;
        return v;
    }
    static ScriptValue of(double n) {
        ScriptValue v;
        v.kind = Kind::Number;
        v.number = n;
        return v;
    }
    static ScriptValue of(int64_t n) { return of(static_cast<double>(n)); }
    static ScriptValue of(int n) { return of(static_cast<double>(n)); }
    static ScriptValue of(std::string s) {
        ScriptValue v;
        v.kind = Kind::Text;
        v.text = std::move(s);
        return v;
    }
    static ScriptValue of(const char* s) { return of(std::string(s)); }
    static ScriptValue listOf(std::vector<ScriptValue> elements) {
        ScriptValue v;
        v.kind = Kind::List;
        v.list = std::move(elements);
        return v;
    }
    static ScriptValue recordOf(std::vector<std::pair<std::string, ScriptValue>> fields) {
        ScriptValue v;
        v.kind = Kind::Record;
        v.fields = std::move(fields);
        return v;
    }
    // True only for the Boolean true: a number or a text never vetoes anything.
    [[nodiscard]] bool isTrue() const { return kind == Kind::Boolean && boolean; }
};

// What went wrong in the last failed call, in the classic numbering (438: no such procedure).
struct ScriptError {
    static constexpr int kNoSuchProcedure = 438;
    // Where the engine runs scripts in a process of its own: the process ended under this call (it overran,
    // crashed or ran out of memory; the description says which) and was started again.
    static constexpr int kHostRestarted = -1;
    // The process ended under a call further in; that call's failure has been told already.
    static constexpr int kHostLost = -2;
    // The module ended its process too often and is switched off until the next reset.
    static constexpr int kModuleSwitchedOff = -3;
    int number = 0;
    std::string description;
    int line = 0;
    int column = 0;
    std::string source;  // the source line at fault, where known
};

// Thrown by an object's member to hand the calling script an error of its own.
struct ScriptFailure {
    int number;
    std::string description;
};

// An object of the bot as a script sees it: methods and properties by name.
class ScriptObject {
  public:
    enum class MemberKind { Method, Property, ReadOnlyProperty };
    struct Member {
        std::string name;
        MemberKind kind;
    };
    virtual ~ScriptObject() = default;
    [[nodiscard]] virtual std::vector<Member> members() const = 0;
    // Members may throw ScriptFailure; nothing else leaves them.
    virtual ScriptValue call(std::string_view method, const std::vector<ScriptValue>& args) = 0;
    [[nodiscard]] virtual ScriptValue get(std::string_view property) const = 0;
    virtual void set(std::string_view property, const ScriptValue& value) { (void)property, (void)value; }
};

class ScriptEngine {
  public:
    // The module whose code every other module sees.
    static constexpr std::string_view kGlobalModule = "Global";

    virtual ~ScriptEngine() = default;
    // Drops every module, its code and state, and every object.
    virtual void reset() = 0;
    // Makes `object` known as `name`; with `membersGlobal` its members are also reachable without the name.
    virtual void addObject(std::string_view name, ScriptObject& object, bool membersGlobal) = 0;
    // Adds a module (kGlobalModule: the shared one) and runs its code's top level. False: see lastError().
    [[nodiscard]] virtual bool addCode(std::string_view module, std::string_view code) = 0;
    // Runs a procedure of a module. nullopt: see lastError(), number 438 when the module has none of
    // that name.
    [[nodiscard]] virtual std::optional<ScriptValue> run(std::string_view module, std::string_view procedure,
                                                         const std::vector<ScriptValue>& args) = 0;
    // Evaluates an expression in the shared scope.
    [[nodiscard]] virtual std::optional<ScriptValue> evaluate(std::string_view expression) = 0;
    [[nodiscard]] virtual const ScriptError& lastError() const = 0;
    // The memory the scripts may use, for engines that can bound it; takes effect at the next reset.
    virtual void setMemoryLimit(uint32_t megabytes) { (void)megabytes; }
};

}  // namespace quarvel
