// "scInet": downloads for scripts. OpenURL(url, procedure) starts an asynchronous GET through the bot's
// Http port; when it ends, `procedure` of the calling module runs with the text and whether it succeeded.
// Only http and https addresses, a few downloads at a time, bodies up to a size cap.
#pragma once

#include <functional>
#include <list>
#include <string>

#include "core/ports/http.h"
#include "core/ports/script_engine.h"

namespace quarvel {

class ScriptInet final : public ScriptObject {
  public:
    static constexpr size_t kMaxBytes = 1024 * 1024;
    static constexpr size_t kMaxRunning = 8;
    static constexpr int kTimeoutMs = 5000;  // as the news download

    // Runs the completion procedure `procedure` in `module` with (text, ok).
    using Deliver = std::function<void(const std::string& module, const std::string& procedure,
                                       std::vector<ScriptValue> args)>;
    ScriptInet(Http& http, std::function<std::string()> currentModule, Deliver deliver)
        : http_(http), currentModule_(std::move(currentModule)), deliver_(std::move(deliver)) {}

    [[nodiscard]] std::vector<Member> members() const override;
    ScriptValue call(std::string_view method, const std::vector<ScriptValue>& args) override;
    [[nodiscard]] ScriptValue get(std::string_view property) const override;

    // Script loads and the end of the program: no completion runs after this.
    void cancelAll() { running_.clear(); }

  private:
    Http& http_;
    std::function<std::string()> currentModule_;
    Deliver deliver_;
    std::list<AsyncCall> running_;
};

}  // namespace quarvel
