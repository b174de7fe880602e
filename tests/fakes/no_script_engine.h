// A script engine that runs nothing: every module loads and has no procedures.
#pragma once

#include "core/ports/script_engine.h"

namespace quarvel::test {

class NoScriptEngine final : public ScriptEngine {
  public:
    void reset() override {}
    void addObject(std::string_view, ScriptObject&, bool) override {}
    [[nodiscard]] bool addCode(std::string_view, std::string_view) override { return true; }
    [[nodiscard]] std::optional<ScriptValue> run(std::string_view, std::string_view,
                                                 const std::vector<ScriptValue>&) override {
        return missing();
    }
    [[nodiscard]] std::optional<ScriptValue> evaluate(std::string_view) override { return missing(); }
    [[nodiscard]] const ScriptError& lastError() const override { return error_; }

  private:
    std::optional<ScriptValue> missing() {
        error_ = {ScriptError::kNoSuchProcedure, "Object doesn't support this property or method", 0, 0, {}};
        return std::nullopt;
    }
    ScriptError error_;
};

}  // namespace quarvel::test
