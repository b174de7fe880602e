#include "ui/chat_view.h"

#include <QAbstractTextDocumentLayout>
#include <QMetaObject>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "core/text.h"

namespace quarvel::ui {
namespace {

constexpr int kMaxPoints = 400;

[[nodiscard]] bool usablePoints(int points) { return points > 0 && points <= kMaxPoints; }

// QTextCursor::insertText starts a new block at "\n", "\r", U+2029 and the frame marks U+FDD0/U+FDD1;
// only "\r\n" may do that here, or the view's lines drift from the console's count.
QString plainLine(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2029) {
            c = QChar::LineSeparator;
        } else if (u == 0xFDD0 || u == 0xFDD1) {
            c = QChar::ReplacementCharacter;
        }
    }
    return out;
}

}  // namespace

QColor toQColor(Color color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

ChatView::ChatView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void ChatView::append(std::string_view text, Color color, int fontSize) {
    if (text.empty()) return;
    Pending change;
    change.text = QString::fromUtf8(toDisplayUtf8(text));
    change.format.setForeground(toQColor(color));
    if (usablePoints(fontSize)) change.format.setFontPointSize(fontSize);
    schedule(std::move(change));
}

void ChatView::deleteFirstLine() {
    Pending change;
    change.deleteFirstLine = true;
    schedule(std::move(change));
}

void ChatView::schedule(Pending change) {
    pending_.push_back(std::move(change));
    if (flushQueued_) return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &ChatView::flush, Qt::QueuedConnection);
}

void ChatView::flush() {
    flushQueued_ = false;
    if (pending_.empty()) return;
    const std::vector<Pending> changes = std::move(pending_);
    pending_.clear();
    const bool follow = atBottom();
    // A removal made while the document still held a later line removes a line the document holds now:
    // those go first, in one edit at the top.
    const int removals = static_cast<int>(
        std::count_if(changes.begin(), changes.end(), [](const Pending& c) { return c.deleteFirstLine; }));
    const int early = std::min(removals, document()->blockCount() - 1);
    deleteFirstLines(early, follow);

    // The rest in order, in one edit at the end, so the document is laid out once for the whole turn. A
    // later removal cuts into text of this turn; whatever was selected is gone then.
    const QTextCursor owner = textCursor();
    const int anchor = owner.anchor();
    const int position = owner.position();
    bool cutIntoNewText = false;
    QTextCursor cursor(document());
    // Inside the edit block the cursor's moves skip laying out the text to find their column.
    cursor.beginEditBlock();
    int skipped = 0;
    for (const Pending& change : changes) {
        if (!change.deleteFirstLine) {
            cursor.movePosition(QTextCursor::End);
            appendNow(cursor, change);
        } else if (skipped < early) {
            ++skipped;
        } else {
            removeFirstLine();
            cutIntoNewText = true;
        }
    }
    cursor.endEditBlock();
    if (owner.hasSelection() && !cutIntoNewText) keepSelection(anchor, position);
    if (follow) scrollToBottom();
}

void ChatView::appendNow(QTextCursor& cursor, const Pending& change) {
    const QStringList lines = change.text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock(QTextBlockFormat(), change.format);
        if (!lines[i].isEmpty()) cursor.insertText(plainLine(lines[i]), change.format);
    }
}

void ChatView::deleteFirstLines(int count, bool follow) {
    if (count <= 0) return;
    // Someone reading the scroll-back keeps the same lines on screen while the oldest ones go.
    int height = 0;
    QTextBlock block = document()->begin();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        height += qRound(document()->documentLayout()->blockBoundingRect(block).height());
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (int i = 0; i < count; ++i) removeFirstLine();
    cursor.endEditBlock();
    if (!follow) bar->setValue(value - height);
}

void ChatView::removeFirstLine() {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor)) {
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void ChatView::clear() {
    pending_.clear();
    QTextEdit::clear();
}

void ChatView::setFontSize(int points) {
    flush();
    if (!usablePoints(points)) return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
    QTextCharFormat format;
    format.setFontPointSize(points);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
}

void ChatView::beginUpdate() {
    if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void ChatView::endUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

bool ChatView::atBottom() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void ChatView::scrollToBottom() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ChatView::keepSelection(int anchor, int position) {
    QTextCursor cursor = textCursor();
    if (cursor.anchor() == anchor && cursor.position() == position) return;
    // A selection reaching the end was dragged along by the new text; give the owner's back without the
    // scroll to the caret that setTextCursor does.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    setTextCursor(cursor);
    bar->setValue(value);
}

}  // namespace quarvel::ui
