/*
 * Wraps the core's input history in an editable combo box. Enter, a typed line break or a
 * multi-line Ctrl+V hands lines to the history, which decides what is sent, and the drop-down is
 * rebuilt from the history afterwards. Text moves between the widget's QString and the bot's bytes
 * through kept_, so bytes shown with setBytes come back unchanged. A one-shot timer puts the
 * leftover of a paste back into the line shortly after the paste.
 */
#include "ui/input_line_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/text.h"
#include "ui/byte_text.h"

namespace quarvel::ui {
namespace {}  // namespace

InputLineBox::InputLineBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("txtSend"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);  // the history follows the core's rules, not the box's
    setMaxVisibleItems(InputHistory::kAfterEnter);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without this, Qt would complete typed text from the history items.
    setCompleter(nullptr);
    QPalette black = palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    black.setColor(QPalette::Button, Qt::black);
    black.setColor(QPalette::ButtonText, Qt::white);
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    lineEdit()->setPalette(black);

    // The filter lets Ctrl+V be caught before the line edit pastes on its own.
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::returnPressed, this, &InputLineBox::send);
    connect(lineEdit(), &QLineEdit::textEdited, this, &InputLineBox::edited);

    timerrestbox_.setSingleShot(true);
    timerrestbox_.setInterval(kRestDelayMs);
    connect(&timerrestbox_, &QTimer::timeout, this, [this] {
        setText(restTag_);
        restTag_.clear();
        focusAtEnd();
    });
    timerrestbox_.start();  // its first tick clears the line once
}

void InputLineBox::setText(const QString& text) { lineEdit()->setText(text); }

void InputLineBox::focusAtEnd() {
    setFocus();
    lineEdit()->end(false);
}

void InputLineBox::appendText(const QString& text) {
    setText(currentText() + text);
    focusAtEnd();
}

void InputLineBox::setBytes(const std::string& bytes) { setText(kept_.show(bytes)); }

void InputLineBox::appendBytes(const std::string& bytes) { appendText(kept_.show(bytes)); }

std::string InputLineBox::bytes() const { return kept_.bytesOf(currentText()); }

void InputLineBox::send() { enterLine(bytes()); }

void InputLineBox::enterLine(std::string bytes) {
    const std::optional<std::string> line = history_.enter(std::move(bytes));
    showHistory();
    lineEdit()->clear();
    // When the history returns nullopt nothing is passed on, but the line is still cleared. The
    // callback is copied, so it lives on even if it replaces the actions.
    if (line && actions_.entered) {
        const auto entered = actions_.entered;
        entered(*line);
    }
}

void InputLineBox::showHistory() {
    const QString typed = currentText();
    // Signals stay blocked while the items are replaced. The typed text is saved first because
    // clearing and refilling the box can change the edit text, and index -1 leaves no item chosen.
    const QSignalBlocker quiet(this);
    QComboBox::clear();
    for (const std::string& item : history_.items()) addItem(kept_.show(item));
    setCurrentIndex(-1);
    setEditText(typed);
}

// textEdited fires only for the user's own edits, so the setBytes calls here do not run this
// again.
void InputLineBox::edited(const QString& text) {
    const std::string bytes = kept_.bytesOf(text);
    if (const auto split = splitAtLineBreaks(bytes)) {
        // Text with line breaks from a drop or the selection paste: each complete line is sent as if
        // typed and entered, and the rest stays.
        for (const std::string& line : split->lines) enterLine(line);
        setBytes(split->rest);
        focusAtEnd();
        return;
    }
    const std::string whisperer = actions_.lastWhisperer ? actions_.lastWhisperer() : std::string();
    if (const auto reply = replyShortcut(bytes, whisperer)) {
        setBytes(*reply);
        lineEdit()->end(false);
    }
}

bool InputLineBox::pasteLines() {
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty()) return false;
    // What the line would hold after its own paste: the clipboard in place of the selection.
    QLineEdit* edit = lineEdit();
    QString joined = edit->text();
    int at = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        at = edit->selectionStart();
        joined.remove(at, edit->selectedText().size());
    }
    // Example: "ab|cd" with a clipboard of x, a line break and y gives "abx", a break, then "ycd".
    // With no line break in the result, the line's own paste is left to run.
    joined.insert(at, clip);
    const auto split = splitAtLineBreaks(kept_.bytesOf(joined));
    if (!split) return false;

    const InputHistory::Paste paste = history_.paste(*split);
    showHistory();
    edit->clear();
    // The rest goes into the line after kRestDelayMs rather than now. The lines the history
    // returns go through pasted, not through the entered callback.
    restTag_ = kept_.show(paste.rest);
    timerrestbox_.start();
    const auto pasted = actions_.pasted;
    for (const std::string& line : paste.send)
        if (pasted) pasted(line);
    return true;
}

bool InputLineBox::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the key, so the line edit does not paste a second time.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && pasteLines()) {
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace quarvel::ui
