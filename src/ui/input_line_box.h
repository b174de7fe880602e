// The input line below the chat (txtSend): an editable combo box whose drop-down holds the lines sent
// last. Enter sends, a change that leaves a line break sends the lines, "/r " becomes a reply to the last
// whisperer, and a multi-line paste sends every complete line at once. The rules are the core's
// (core/input_line.h); this widget shows them and passes the lines on.
#pragma once

#include <QComboBox>
#include <QTimer>
#include <functional>
#include <string>

#include "core/input_line.h"
#include "ui/byte_text.h"

namespace quarvel::ui {

struct InputLineActions {
    // Enter, with the text in Windows-1252: the script event runs, then it is sent or parsed.
    std::function<void(std::string)> entered;
    // A line of a multi-line paste: sent or parsed without the script event.
    std::function<void(std::string)> pasted;
    // The last user who whispered the bot (empty for none).
    std::function<std::string()> lastWhisperer;
};

class InputLineBox : public QComboBox {
    Q_OBJECT

  public:
    // The one-shot timer that puts the rest of a paste into the line after the paste.
    static constexpr int kRestDelayMs = 20;

    explicit InputLineBox(QWidget* parent = nullptr);

    void setActions(InputLineActions actions) { actions_ = std::move(actions); }
    [[nodiscard]] const InputHistory& history() const { return history_; }
    [[nodiscard]] QString text() const { return currentText(); }
    void setText(const QString& text);
    // Puts the caret at the end and the focus on the line.
    void focusAtEnd();
    // The double-click on a user: the name goes after what is typed.
    void appendText(const QString& text);
    // The same with the bot's bytes (names from chat): they come back as they were when the line is sent.
    void setBytes(const std::string& bytes);
    void appendBytes(const std::string& bytes);
    // The line in the bot's bytes.
    [[nodiscard]] std::string bytes() const;
    // Sends the line as Enter does.
    void send();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void edited(const QString& text);
    // Ctrl+V with a line break in the result: false leaves the paste to the line itself.
    bool pasteLines();
    void enterLine(std::string bytes);
    void showHistory();

    InputLineActions actions_;
    InputHistory history_;
    QTimer timerrestbox_;
    QString restTag_;  // what timerrestbox puts into the line
    KeptBytes kept_;
};

}  // namespace quarvel::ui
