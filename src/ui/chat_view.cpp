#include "ui/chat_view.h"

#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <deque>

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

struct Run {
    QString text;
    QTextCharFormat format;
};
// A line still to be inserted, with the format its line break was inserted with.
struct Line {
    QTextCharFormat blockFormat;
    std::vector<Run> runs;
};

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
    frame_.setSingleShot(true);
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, &ChatView::flush);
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
    if (!frame_.isActive()) frame_.start();
}

void ChatView::flush() {
    frame_.stop();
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

    // The rest is worked out before the document is touched: a later removal cuts into text of this batch,
    // and in a busy channel most of a batch would be laid out only to go again. The first line continues
    // the document's last one.
    std::deque<Line> lines(1);
    bool firstIsDocuments = true;
    bool documentLineCut = false;
    bool cutIntoNewText = false;
    int skipped = 0;
    for (const Pending& change : changes) {
        if (!change.deleteFirstLine) {
            const QStringList parts = change.text.split(QStringLiteral("\r\n"));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0) lines.push_back({change.format, {}});
                if (!parts[i].isEmpty()) lines.back().runs.push_back({plainLine(parts[i]), change.format});
            }
        } else if (skipped < early) {
            ++skipped;
        } else {
            cutIntoNewText = true;
            documentLineCut = documentLineCut || firstIsDocuments;
            if (lines.size() > 1) {
                lines.pop_front();
                firstIsDocuments = false;
            } else {
                lines.front().runs.clear();  // no line break left: everything goes
            }
        }
    }

    // One edit at the end, so the document is laid out once for the whole batch. Whatever was selected in
    // text that went is gone.
    const QTextCursor owner = textCursor();
    const int anchor = owner.anchor();
    const int position = owner.position();
    QTextCursor cursor(document());
    // Inside the edit block the cursor's moves skip laying out the text to find their column.
    cursor.beginEditBlock();
    if (documentLineCut) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        if (!firstIsDocuments) cursor.setBlockCharFormat(lines.front().blockFormat);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock(QTextBlockFormat(), lines[i].blockFormat);
        for (const Run& run : lines[i].runs) cursor.insertText(run.text, run.format);
    }
    cursor.endEditBlock();
    if (owner.hasSelection() && !cutIntoNewText) keepSelection(anchor, position);
    if (follow) scrollToBottom();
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
    frame_.stop();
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

// Changes wait for the frame anyway; suspending updates here would repaint the whole view at the end of
// every console line.
void ChatView::beginUpdate() {}

void ChatView::endUpdate() {}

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
