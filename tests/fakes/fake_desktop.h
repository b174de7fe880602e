// Desktop with scripted answers: boxes queue their callbacks until the test answers them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/desktop.h"
#include "core/ports/http.h"

namespace quarvel::test {

class FakeDesktop : public Desktop {
  public:
    void inputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                  std::function<void(std::optional<std::string>)> answer) override;
    void yesNoBox(const std::string& question, const std::string& title,
                  std::function<void(bool)> answer) override;
    void openAddress(const std::string& urlOrPath) override { opened.push_back(urlOrPath); }
    void setWindowTitle(const std::string& t) override { titles.push_back(t); }
    void setWindowState(WindowState s) override {
        state = s;
        stateChanges.push_back(s);
    }
    WindowState windowState() const override { return state; }
    void showSplash() override { ++splashShown; }
    void applyChatWindowMode(bool chat) override { chatModes.push_back(chat); }
    void applyFontSize(int points) override { fontSizes.push_back(points); }
    void endProgram() override { ++ended; }

    std::vector<std::string> prompts;
    std::vector<std::function<void(std::optional<std::string>)>> pendingInputs;
    std::vector<std::function<void(bool)>> pendingQuestions;
    std::vector<std::string> questionTitles;
    std::vector<std::string> opened;
    std::vector<std::string> titles;
    WindowState state = WindowState::Normal;
    std::vector<WindowState> stateChanges;
    int splashShown = 0;
    std::vector<bool> chatModes;
    std::vector<int> fontSizes;
    int ended = 0;
};

// Http with canned answers by address; an address without an answer stays pending until answered.
class FakeHttp : public Http {
  public:
    [[nodiscard]] AsyncCall get(const std::string& url, int timeoutMs, size_t maxBytes,
                                std::function<void(HttpResult)> done) override;
    // Answers the oldest pending request.
    void answer(HttpResult result);

    struct Request {
        std::string url;
        int timeoutMs;
        size_t maxBytes;
        std::function<void(HttpResult)> done;
        int id;
    };
    std::vector<Request> pending;
    std::vector<std::string> requested;
    int cancels = 0;

  private:
    int nextId_ = 0;
    // Handles may outlive the fake in a test; they then cancel nothing.
    std::shared_ptr<FakeHttp*> self_ = std::make_shared<FakeHttp*>(this);
};

}  // namespace quarvel::test
