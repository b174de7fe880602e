#include "ui/chat_view.h"

#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
    QTextCharFormat format;
    format.setForeground(toQColor(color));
    if (usablePoints(fontSize)) format.setFontPointSize(fontSize);

    const QString all = QString::fromUtf8(toDisplayUtf8(text));
    const bool follow = atBottom();
    const QTextCursor owner = textCursor();
    const int anchor = owner.anchor();
    const int position = owner.position();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const QStringList lines = all.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock(QTextBlockFormat(), format);
        if (!lines[i].isEmpty()) cursor.insertText(plainLine(lines[i]), format);
    }
    cursor.endEditBlock();
    if (owner.hasSelection()) keepSelection(anchor, position);
    if (follow) scrollToBottom();
}

void ChatView::deleteFirstLine() {
    const bool follow = atBottom();
    // Someone reading the scroll-back keeps the same lines on screen while the oldest one goes.
    const qreal height = document()->documentLayout()->blockBoundingRect(document()->begin()).height();
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor)) {
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    if (follow) {
        scrollToBottom();
    } else {
        bar->setValue(value - qRound(height));
    }
}

void ChatView::clear() { QTextEdit::clear(); }

void ChatView::setFontSize(int points) {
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
