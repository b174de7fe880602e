// The ScriptEngine port on Qt's JavaScript engine. Scripts get the JavaScript standard library and the
// objects the bot hands them, nothing else: no console, file, process or network extension is installed.
// A call that runs longer than the time limit is interrupted from a watchdog thread and fails with error 18.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ports/script_engine.h"

class QJSEngine;
class QJSValue;

namespace quarvel {

class QjsWatchdog;
class QjsObjectBridge;

class QjsScriptEngine final : public ScriptEngine {
  public:
    static constexpr int kInterrupted = 18;

    explicit QjsScriptEngine(std::chrono::milliseconds timeLimit = std::chrono::seconds(3));
    ~QjsScriptEngine() override;
    QjsScriptEngine(const QjsScriptEngine&) = delete;
    QjsScriptEngine& operator=(const QjsScriptEngine&) = delete;

    void reset() override;
    void addObject(std::string_view name, ScriptObject& object, bool membersGlobal) override;
    [[nodiscard]] bool addCode(std::string_view module, std::string_view code) override;
    [[nodiscard]] std::optional<ScriptValue> run(std::string_view module, std::string_view procedure,
                                                 const std::vector<ScriptValue>& args) override;
    [[nodiscard]] std::optional<ScriptValue> evaluate(std::string_view expression) override;
    [[nodiscard]] const ScriptError& lastError() const override { return error_; }

    // For the bridge: conversions at the engine's edge.
    [[nodiscard]] QJSValue toJs(const ScriptValue& v);
    [[nodiscard]] ScriptValue fromJs(const QJSValue& v);
    [[nodiscard]] ScriptObject* object(int id) const;
    // Whether script code runs on the bot's behalf right now (an event, a load, an evaluation).
    [[nodiscard]] bool running() const { return depth_ > 0; }
    [[nodiscard]] QJSEngine& js() { return *js_; }

  private:
    struct Module;
    // Counts nested entries; the outermost arms the watchdog and clears an interrupt on the way out.
    class Entry;

    // `module` (may be null) gives the source line; `traceTop` is the engine's first stack entry
    // ("function:line:column:file"), where it gave one.
    void setError(const QJSValue& error, const Module* module, const std::string& traceTop);
    void noSuchProcedure(std::string_view procedure);
    void ensureEngine();
    // `budget` counts the values one conversion may still make: a value that holds itself many times
    // over would otherwise expand without end.
    [[nodiscard]] ScriptValue fromJs(const QJSValue& v, int depth, size_t& budget);

    std::chrono::milliseconds timeLimit_;
    std::unique_ptr<QjsWatchdog> watchdog_;
    std::unique_ptr<QjsObjectBridge> bridge_;
    std::unique_ptr<QJSEngine> js_;
    std::vector<ScriptObject*> objects_;
    std::unordered_map<std::string, std::unique_ptr<Module>> modules_;
    ScriptError error_;
    int depth_ = 0;
};

}  // namespace quarvel
