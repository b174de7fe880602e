/*
 * Tests ChatView, the console's coloured text view. Each append carries text, a colour and a point
 * size, and is held back until flush() or the next frame applies it to the document. Tests call
 * flush() to see changes at once, or use QTRY to wait for the frame. Helpers read the document
 * back as runs of block, text, colour and size. Others fill a small shown view, or add a line the
 * way the console does once the view is full. The cases cover colour and size per segment, markup
 * shown literally, decoding of 8-bit text, which breaks start a block, first-line removal,
 * batching, font size, selection and scrolling.
 */
#include "ui/chat_view.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "core/colors.h"

using quarvel::Color;
using quarvel::ui::ChatView;
namespace colors = quarvel::colors;

namespace {

// One fragment of the document: its block number, its text, its foreground colour and its point
// size. A size of 0 means the fragment sets no size of its own.
struct Run {
    int block;
    QString text;
    QColor color;
    double points;
};

// Walks each block and then each fragment in document order. A fragment is a stretch with one char
// format, so two appends with the same colour and size may come back as a single run.
QList<Run> runs(const ChatView& view) {
    QList<Run> out;
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            out.append({b.blockNumber(), f.text(), f.charFormat().foreground().color(),
                        f.charFormat().fontPointSize()});
        }
    }
    return out;
}

// The text of one block that holds a soft break. QTextDocument stores a break inside a block as
// U+2028, so a lone LF, a lone CR or a paragraph separator is expected to read back in this form.
QString lineSep(const char* a, const char* b) {
    return QString::fromLatin1(a) + QChar::LineSeparator + QLatin1String(b);
}

// A shown view a few lines high holding lines "line 0" .. "line <count - 1>", scrolled to the end.
void fill(ChatView& view, int count) {
    // A fixed small size makes 200 lines overflow the view, so the vertical scroll bar has a range
    // to move in.
    view.resize(300, 120);
    view.show();
    // Only lines after the first get a leading "\r\n". A CR LF starts a new block, so prefixing
    // the first line too would leave an empty first block.
    for (int i = 0; i < count; ++i)
        view.append(
            QByteArray(i == 0 ? "" : "\r\n").append("line ").append(QByteArray::number(i)).toStdString(),
            colors::White, 9);
    // Applies the pending appends now, so the caller sees them without waiting for a frame.
    view.flush();
}

// As the console adds a line once the view is full: the new line and the oldest one out, in one update.
void addLine(ChatView& view, const char* text) {
    // Both the append and the removal fall between begin and end, so they reach the document in
    // the same update.
    view.beginUpdate();
    view.append(std::string("\r\n") + text, colors::Green, 9);
    view.deleteFirstLine();
    view.endUpdate();
    view.flush();
}

// Returns the block under a point near the top-left of the viewport, which is the first line in
// view. Comparing it before and after a change tells whether the view moved.
QString topLine(const ChatView& view) { return view.cursorForPosition(QPoint(5, 5)).block().text(); }

}  // namespace

class ChatViewTest : public QObject {
    Q_OBJECT

  private slots:
    void segmentsKeepTheirColourAndSize() {
        ChatView view;
        view.append("[12:00:00]", colors::White, 9);
        view.append(" hello", colors::Orange, 12);
        view.append("\r\n[12:00:01]", colors::White, 9);
        view.append("red", colors::Red, 9);
        view.flush();

        const QList<Run> r = runs(view);
        QCOMPARE(r.size(), 4);
        QCOMPARE(r[0].block, 0);
        QCOMPARE(r[0].text, QString("[12:00:00]"));
        QCOMPARE(r[0].color, QColor(255, 255, 255));
        QCOMPARE(r[0].points, 9.0);
        QCOMPARE(r[1].block, 0);
        QCOMPARE(r[1].text, QString(" hello"));
        QCOMPARE(r[1].color, QColor(0xFF, 0x80, 0x00));  // 0x00BBGGRR: red is the low byte
        QCOMPARE(r[1].points, 12.0);
        QCOMPARE(r[2].block, 1);
        QCOMPARE(r[2].text, QString("[12:00:01]"));
        QCOMPARE(r[3].block, 1);
        QCOMPARE(r[3].color, QColor(255, 0, 0));
        // After the appends the caret sits at the end of the text.
        QVERIFY(view.textCursor().atEnd());
    }

    void markupIsShownAsTyped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("bold tag") << QByteArray("<b>x</b>");
        QTest::newRow("image tag") << QByteArray("<img src=\"/etc/passwd\">");
        QTest::newRow("entity") << QByteArray("&amp; &lt;");
        QTest::newRow("html document") << QByteArray("<html><body><h1>big</h1></body></html>");
    }
    // Each sample must be inserted as plain text. Tags and entities stay literal, every run keeps
    // the append's colour, the text stays one block, and the weight is normal, so no bold was
    // applied.
    void markupIsShownAsTyped() {
        QFETCH(QByteArray, text);
        ChatView view;
        view.append(text.toStdString(), colors::Green, 10);
        view.flush();
        // fromLatin1 is enough here because every sample is plain ASCII.
        QCOMPARE(view.toPlainText(), QString::fromLatin1(text));
        for (const Run& r : runs(view)) QCOMPARE(r.color, QColor(0, 255, 0));
        QCOMPARE(view.document()->blockCount(), 1);
        QCOMPARE(view.document()->begin().begin().fragment().charFormat().fontWeight(), int(QFont::Normal));
    }

    void eightBitTextIsConverted_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // Bytes that are not valid UTF-8 are read as Windows-1252. In that case 0xE9 becomes é and
        // 0x80 becomes the euro sign.
        QTest::newRow("Windows-1252 e acute") << QByteArray("caf\xE9") << QString::fromUtf8("café");
        QTest::newRow("Windows-1252 euro") << QByteArray("\x80 5") << QString::fromUtf8("€ 5");
        // 0xC1 followed by 'Y' is not a valid UTF-8 sequence, so the byte is read as Windows-1252
        // and shows as Á.
        QTest::newRow("colour prefix alone") << QByteArray("\xC1Y") << QString::fromUtf8("ÁY");
        // Text that is valid UTF-8 is decoded as UTF-8: C3 A9 is é and E2 82 AC is the euro sign.
        QTest::newRow("valid UTF-8 stays")
            << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << QString::fromUtf8("café €");
        // C3 needs a continuation byte and '(' is not one. The whole text therefore falls back to
        // Windows-1252, where C3 is Ã.
        QTest::newRow("broken UTF-8 is Windows-1252") << QByteArray("\xC3(") << QString::fromUtf8("Ã(");
    }
    void eightBitTextIsConverted() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        ChatView view;
        view.append(std::string_view(bytes.constData(), bytes.size()), colors::White, 9);
        view.flush();
        QCOMPARE(view.toPlainText(), shown);
    }

    // One block per console line: only "\r\n" starts one, so deleteFirstLine stays in step with the console.
    void lineBreaks_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("lone LF") << QByteArray("a\nb") << QStringList{lineSep("a", "b")};
        QTest::newRow("lone CR") << QByteArray("a\rb") << QStringList{lineSep("a", "b")};
        QTest::newRow("paragraph separator") << QByteArray(
                                                    "a\xE2\x80\xA9"
                                                    "b")
                                             << QStringList{lineSep("a", "b")};
        // These bytes are expected to show as the replacement character U+FFFD, with no break and
        // no block.
        QTest::newRow("frame mark") << QByteArray(
                                           "a\xEF\xB7\x90"
                                           "b")
                                    << QStringList{QString::fromUtf8("a\uFFFDb")};
        // A trailing CR LF opens an empty second block, which the next append continues.
        QTest::newRow("trailing CR LF") << QByteArray("a\r\n") << QStringList{"a", ""};
        // The LF becomes a soft break at the end of block "a". Only the CR LF after it starts
        // block "b".
        QTest::newRow("LF CR LF") << QByteArray("a\n\r\nb")
                                  << QStringList{QString("a") + QChar::LineSeparator, "b"};
    }
    void lineBreaks() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, blocks);
        ChatView view;
        view.append(text.toStdString(), colors::White, 9);
        view.flush();
        QStringList got;
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) got << b.text();
        QCOMPARE(got, blocks);
    }

    void deleteFirstLineAndClear() {
        ChatView view;
        view.append("one", colors::White, 9);
        view.append("\r\ntwo\nstill two", colors::Green, 9);
        view.append("\r\nthree", colors::Red, 9);

        // Removing the first line takes its block and the CR LF after it. The lone LF in line two
        // is a soft break, so "still two" stays with "two"; toPlainText shows that break as "\n".
        view.deleteFirstLine();
        view.flush();
        QCOMPARE(view.toPlainText(), QString("two\nstill two\nthree"));
        // The line that is now first keeps its own colour after the removal.
        QCOMPARE(runs(view).first().color, QColor(0, 255, 0));
        view.deleteFirstLine();
        view.flush();
        QCOMPARE(view.toPlainText(), QString("three"));
        QCOMPARE(runs(view).first().color, QColor(255, 0, 0));
        view.deleteFirstLine();  // the last line has no break after it: it goes whole
        view.flush();
        QCOMPARE(view.toPlainText(), QString());
        // Removing the first line of an empty view changes nothing.
        view.deleteFirstLine();
        view.flush();
        QCOMPARE(view.toPlainText(), QString());

        view.append("x\r\ny", colors::White, 9);
        // clear() needs no flush. The text is empty at once and one empty block is left, as in any
        // empty QTextDocument.
        view.clear();
        QCOMPARE(view.toPlainText(), QString());
        QCOMPARE(view.document()->blockCount(), 1);
        view.append("after", colors::Yellow, 9);
        view.flush();
        QCOMPARE(view.toPlainText(), QString("after"));
    }

    void changesWaitForTheFrame() {
        ChatView view;
        view.append("one", colors::White, 9);
        view.append("\r\ntwo", colors::Green, 9);
        // Before the frame the pending appends are not in the document. QTRY then polls the event
        // loop until the frame applies them.
        QCOMPARE(view.toPlainText(), QString());
        QTRY_COMPARE(view.toPlainText(), QString("one\ntwo"));
        view.deleteFirstLine();
        view.clear();  // drops what is still pending too
        view.append("after", colors::White, 9);
        // Only "after" appears, so clear() also dropped the pending removal and the earlier
        // appends.
        QTRY_COMPARE(view.toPlainText(), QString("after"));
    }

    // Appends and removals of one frame, applied together, leave what applying each at once leaves; a
    // removal may reach into text appended earlier in the same frame. "-" removes the first line.
    void aTurnsChangesEqualTheirOneByOneResult_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("changes");
        // Traced one change at a time: a b c, then a b c d, then b c d, then b c d e, then c d e.
        QTest::newRow("removals of lines already shown")
            << QStringList{"a", "\r\nb", "\r\nc"} << QStringList{"\r\nd", "-", "\r\ne", "-"};
        // Only "a" is shown when the frame starts. The first "-" removes "a", and the second
        // removes "b", which was appended earlier in this frame; the result is "c d".
        QTest::newRow("one line shown: removals cut into new text")
            << QStringList{"a"} << QStringList{"\r\nb", "-", "\r\nc", "-", " d"};
        // Traced one change at a time, the sixth change removes the last line, "d", leaving the
        // view empty. "e" then starts fresh.
        QTest::newRow("more removals than shown lines")
            << QStringList{"a", "\r\nb"} << QStringList{"\r\nc", "-", "-", "\r\nd", "-", "-", "e"};
        QTest::newRow("most of the new lines go again")
            << QStringList{"a", "\r\nb"}
            << QStringList{"\r\nc", "\r\nd", " d2", "\r\ne", "-", "-", "-", "\r\nf", "-", "\r\ng"};
        // The first "-" has nothing to remove. The later one removes "x", which was appended in
        // the same frame, leaving y and z.
        QTest::newRow("empty view") << QStringList{} << QStringList{"-", "x\r\ny", "-", "\r\nz"};
    }
    void aTurnsChangesEqualTheirOneByOneResult() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, changes);
        // Both views get the same changes. oneByOne is flushed after every change, while batched
        // is flushed only once at the end.
        ChatView batched, oneByOne;
        for (ChatView* view : {&batched, &oneByOne}) {
            for (const QString& text : before) view->append(text.toStdString(), colors::White, 9);
            view->flush();
        }
        Color colour = colors::Red;
        for (const QString& change : changes) {
            // Alternating colours make each change its own run, so the run comparison shows if a
            // batched removal cut at the wrong place.
            colour = colour == colors::Red ? colors::Green : colors::Red;
            for (ChatView* view : {&batched, &oneByOne}) {
                if (change == "-") {
                    view->deleteFirstLine();
                } else {
                    view->append(change.toStdString(), colour, 9);
                }
            }
            oneByOne.flush();
        }
        batched.flush();
        QCOMPARE(batched.toPlainText(), oneByOne.toPlainText());
        const QList<Run> got = runs(batched), want = runs(oneByOne);
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].block, want[i].block);
            QCOMPARE(got[i].text, want[i].text);
            QCOMPARE(got[i].color, want[i].color);
        }
    }

    void setFontSizeChangesAllText() {
        ChatView view;
        view.append("small", colors::White, 8);
        view.append("\r\nbig", colors::Green, 20);
        // runs() below needs at least two runs although nothing was flushed, so setFontSize
        // applies the pending text before it resizes every run. Each run keeps its colour.
        view.setFontSize(14);
        for (const Run& r : runs(view)) QCOMPARE(r.points, 14.0);
        QCOMPARE(runs(view)[1].color, QColor(0, 255, 0));
    }

    void unusableSizesKeepTheDefault() {
        ChatView view;
        // Sizes of 0, a negative number and 100000 are not applied, so the run keeps no size of
        // its own.
        for (int size : {0, -3, 100000}) view.append("y", colors::White, size);
        // setFontSize with 0 or a negative size changes nothing either.
        view.setFontSize(0);
        view.setFontSize(-1);
        QCOMPARE(view.toPlainText(), QString("yyy"));
        for (const Run& r : runs(view)) QCOMPARE(r.points, 0.0);  // unset: the view's own font
    }

    void selectionSurvivesAppends() {
        ChatView view;
        fill(view, 5);
        const int start = view.document()->findBlockByNumber(1).position();
        QTextCursor selection = view.textCursor();
        selection.setPosition(start + 6);
        selection.setPosition(start, QTextCursor::KeepAnchor);  // "line 1", selected backwards
        view.setTextCursor(selection);
        view.append("\r\nmore", colors::Red, 9);
        view.append(" text", colors::Red, 9);
        view.flush();
        QCOMPARE(view.textCursor().selectedText(), QString("line 1"));
        QCOMPARE(view.textCursor().anchor(), start + 6);

        // The oldest line goes: a selection inside a later line keeps its text.
        addLine(view, "new");
        QCOMPARE(view.textCursor().selectedText(), QString("line 1"));

        // A selection up to the end does not grow with the text added after it.
        QTextCursor all = view.textCursor();
        all.select(QTextCursor::Document);
        view.setTextCursor(all);
        const QString selected = view.textCursor().selectedText();
        view.append("\r\nlater", colors::Red, 9);
        view.flush();
        // The selected text is unchanged, so the end of the selection did not follow the new text.
        QCOMPARE(view.textCursor().selectedText(), selected);
    }

    void scrolledUpStaysPut() {
        ChatView view;
        fill(view, 200);
        QScrollBar* bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Scrolls to the middle, away from both ends, where the view must not follow appends.
        bar->setValue(bar->maximum() / 2);
        const int value = bar->value();
        const QString top = topLine(view);

        for (int i = 0; i < 20; ++i) view.append("\r\nappended", colors::White, 9);
        view.flush();
        // The appends go below the visible part, so neither the bar value nor the top line moves.
        QCOMPARE(bar->value(), value);
        QCOMPARE(topLine(view), top);

        // The oldest lines leave above: the line read stays on screen.
        for (int i = 0; i < 20; ++i) addLine(view, "appended");
        QCOMPARE(topLine(view), top);
        // A whole frame's lines come in together: the same.
        for (int i = 0; i < 20; ++i) {
            view.append("\r\nbatched", colors::White, 9);
            view.deleteFirstLine();
        }
        view.flush();
        // Twenty removals and twenty appends applied in one flush still keep the same top line.
        // The height of the removed lines above must therefore come off the scroll position in the
        // same step.
        QCOMPARE(topLine(view), top);
        // The view is still short of the bottom, so it did not snap to the end.
        QVERIFY(bar->value() < bar->maximum());

        bar->setValue(0);  // at the top, the first line goes and the next one shows
        view.deleteFirstLine();
        view.flush();
        // At value 0 there is nothing above to make up for, so the bar stays at the top.
        QCOMPARE(bar->value(), 0);
    }

    void atTheBottomFollowsTheEnd() {
        ChatView view;
        fill(view, 200);
        QScrollBar* bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QTextCursor caret = view.textCursor();
        // The caret is far from the end. Following the end must therefore come from the scroll bar
        // being at the bottom, not from the caret.
        caret.setPosition(view.document()->findBlockByNumber(100).position() +
                          2);  // clicked into an old line
        view.setTextCursor(caret);
        // Puts the view back at the bottom after the caret was moved.
        bar->setValue(bar->maximum());

        for (int i = 0; i < 50; ++i) {
            addLine(view, "tail");
            QCOMPARE(bar->value(), bar->maximum());
        }
        view.append("\r\nlast", colors::White, 9);
        view.flush();
        QCOMPARE(bar->value(), bar->maximum());
        QTextCursor end(view.document());
        end.movePosition(QTextCursor::End);
        // Checks that the end of the text is really inside the viewport, not only that the bar is
        // at its maximum.
        QVERIFY(view.viewport()->rect().contains(view.cursorRect(end)));
        QCOMPARE(view.textCursor().block().text(), QString("line 100"));
        QCOMPARE(view.textCursor().positionInBlock(), 2);
    }

    // The console brackets each line; nothing shows before the frame, and an unmatched end is harmless.
    void updateBracketsWaitForTheFrame() {
        ChatView view;
        view.show();
        // The nested begins need two ends. The third end has no begin to match and must do
        // nothing.
        view.beginUpdate();
        view.beginUpdate();
        view.append("x", colors::White, 9);
        view.endUpdate();
        view.endUpdate();
        view.endUpdate();
        // Updates are enabled again after the unmatched end, yet the text still waits for the
        // frame.
        QVERIFY(view.updatesEnabled());
        QCOMPARE(view.toPlainText(), QString());
        QTRY_COMPARE(view.toPlainText(), QString("x"));
    }
};

QTEST_MAIN(ChatViewTest)
#include "chat_view_test.moc"
