#include "ui/chat_view.h"

#include <QPalette>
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
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const QStringList lines = all.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock(QTextBlockFormat(), format);
        if (!lines[i].isEmpty()) cursor.insertText(plainLine(lines[i]), format);
    }
    cursor.endEditBlock();
    moveCaretToEnd();
}

void ChatView::deleteFirstLine() {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor)) {
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    moveCaretToEnd();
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

void ChatView::moveCaretToEnd() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace quarvel::ui
