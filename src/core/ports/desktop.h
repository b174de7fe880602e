// The desktop around the bot: boxes for the owner, opening addresses, and the main window's state.
// Every box is non-modal: the answer comes back through its callback, later, on the event loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quarvel {

enum class WindowState { Normal, Minimised, Hidden };

class Desktop {
  public:
    virtual ~Desktop() = default;
    // std::nullopt when the owner cancels.
    virtual void inputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                          std::function<void(std::optional<std::string>)> answer) = 0;
    virtual void yesNoBox(const std::string& question, const std::string& title,
                          std::function<void(bool yes)> answer) = 0;
    virtual void openAddress(const std::string& urlOrPath) = 0;

    // The main window's title; the tray icon's tool tip copies it.
    virtual void setWindowTitle(const std::string& title) = 0;
    virtual void setWindowState(WindowState state) = 0;
    [[nodiscard]] virtual WindowState windowState() const = 0;
    virtual void showSplash() = 0;
    // Chat mode shows the chat view, input line and user list; ops-only mode leaves the menu bar alone.
    virtual void applyChatWindowMode(bool chatMode) = 0;
    // Font size of the user list and the input line (the chat view takes it through ConsoleSink).
    virtual void applyFontSize(int points) = 0;
    // Ends the program after the current event; nothing more is saved.
    virtual void endProgram() = 0;
};

}  // namespace quarvel
