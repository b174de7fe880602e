// The Desktop port of a bot without a window: every question is answered at once, without asking, and
// the answer is reported; window operations do nothing.
#pragma once

#include <functional>
#include <string>

#include "core/ports/desktop.h"

namespace quarvel {

class HeadlessDesktop : public Desktop {
  public:
    struct Hooks {
        std::function<bool()> acceptInvites;             // [Clan] AcceptInvites
        std::function<void(const std::string&)> report;  // a console line
        std::function<void()> endProgram;
    };
    HeadlessDesktop() = default;
    // Set once the bot exists; questions before that are declined without a report.
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    void inputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                  std::function<void(std::optional<std::string>)> answer) override;
    void yesNoBox(const std::string& question, const std::string& title,
                  std::function<void(bool yes)> answer) override;
    void openAddress(const std::string& urlOrPath) override;

    void setWindowTitle(const std::string&) override {}
    void setWindowState(WindowState state) override { state_ = state; }
    [[nodiscard]] WindowState windowState() const override { return state_; }
    void showSplash() override {}
    void applyChatWindowMode(bool) override {}
    void applyFontSize(int) override {}
    void endProgram() override;

  private:
    void report(const std::string& text) const;

    Hooks hooks_;
    WindowState state_ = WindowState::Normal;
};

}  // namespace quarvel
