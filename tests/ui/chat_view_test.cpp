#include "ui/chat_view.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "core/colors.h"

using quarvel::Color;
using quarvel::ui::ChatView;
namespace colors = quarvel::colors;

namespace {

struct Run {
    int block;
    QString text;
    QColor color;
    double points;
};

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

QString lineSep(const char* a, const char* b) {
    return QString::fromLatin1(a) + QChar::LineSeparator + QLatin1String(b);
}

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
        QVERIFY(view.textCursor().atEnd());
    }

    void markupIsShownAsTyped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("bold tag") << QByteArray("<b>x</b>");
        QTest::newRow("image tag") << QByteArray("<img src=\"/etc/passwd\">");
        QTest::newRow("entity") << QByteArray("&amp; &lt;");
        QTest::newRow("html document") << QByteArray("<html><body><h1>big</h1></body></html>");
    }
    void markupIsShownAsTyped() {
        QFETCH(QByteArray, text);
        ChatView view;
        view.append(text.toStdString(), colors::Green, 10);
        QCOMPARE(view.toPlainText(), QString::fromLatin1(text));
        for (const Run& r : runs(view)) QCOMPARE(r.color, QColor(0, 255, 0));
        QCOMPARE(view.document()->blockCount(), 1);
        QCOMPARE(view.document()->begin().begin().fragment().charFormat().fontWeight(), int(QFont::Normal));
    }

    void eightBitTextIsConverted_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Windows-1252 e acute") << QByteArray("caf\xE9") << QString::fromUtf8("café");
        QTest::newRow("Windows-1252 euro") << QByteArray("\x80 5") << QString::fromUtf8("€ 5");
        QTest::newRow("colour prefix alone") << QByteArray("\xC1Y") << QString::fromUtf8("ÁY");
        QTest::newRow("valid UTF-8 stays")
            << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << QString::fromUtf8("café €");
        QTest::newRow("broken UTF-8 is Windows-1252") << QByteArray("\xC3(") << QString::fromUtf8("Ã(");
    }
    void eightBitTextIsConverted() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        ChatView view;
        view.append(std::string_view(bytes.constData(), bytes.size()), colors::White, 9);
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
        QTest::newRow("frame mark") << QByteArray(
                                           "a\xEF\xB7\x90"
                                           "b")
                                    << QStringList{QString::fromUtf8("a\uFFFDb")};
        QTest::newRow("trailing CR LF") << QByteArray("a\r\n") << QStringList{"a", ""};
        QTest::newRow("LF CR LF") << QByteArray("a\n\r\nb")
                                  << QStringList{QString("a") + QChar::LineSeparator, "b"};
    }
    void lineBreaks() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, blocks);
        ChatView view;
        view.append(text.toStdString(), colors::White, 9);
        QStringList got;
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) got << b.text();
        QCOMPARE(got, blocks);
    }

    void deleteFirstLineAndClear() {
        ChatView view;
        view.append("one", colors::White, 9);
        view.append("\r\ntwo\nstill two", colors::Green, 9);
        view.append("\r\nthree", colors::Red, 9);

        view.deleteFirstLine();
        QCOMPARE(view.toPlainText(), QString("two\nstill two\nthree"));
        QCOMPARE(runs(view).first().color, QColor(0, 255, 0));
        view.deleteFirstLine();
        QCOMPARE(view.toPlainText(), QString("three"));
        QCOMPARE(runs(view).first().color, QColor(255, 0, 0));
        view.deleteFirstLine();  // the last line has no break after it: it goes whole
        QCOMPARE(view.toPlainText(), QString());
        view.deleteFirstLine();
        QCOMPARE(view.toPlainText(), QString());

        view.append("x\r\ny", colors::White, 9);
        view.clear();
        QCOMPARE(view.toPlainText(), QString());
        QCOMPARE(view.document()->blockCount(), 1);
        view.append("after", colors::Yellow, 9);
        QCOMPARE(view.toPlainText(), QString("after"));
    }

    void setFontSizeChangesAllText() {
        ChatView view;
        view.append("small", colors::White, 8);
        view.append("\r\nbig", colors::Green, 20);
        view.setFontSize(14);
        for (const Run& r : runs(view)) QCOMPARE(r.points, 14.0);
        QCOMPARE(runs(view)[1].color, QColor(0, 255, 0));
    }

    void unusableSizesKeepTheDefault() {
        ChatView view;
        for (int size : {0, -3, 100000}) view.append("y", colors::White, size);
        view.setFontSize(0);
        view.setFontSize(-1);
        QCOMPARE(view.toPlainText(), QString("yyy"));
        for (const Run& r : runs(view)) QCOMPARE(r.points, 0.0);  // unset: the view's own font
    }

    void updatesSuspendedUntilTheOutermostEnd() {
        ChatView view;
        view.show();
        view.beginUpdate();
        view.beginUpdate();
        view.append("x", colors::White, 9);
        view.endUpdate();
        QVERIFY(!view.updatesEnabled());
        view.endUpdate();
        QVERIFY(view.updatesEnabled());
        view.endUpdate();  // unmatched: ignored
        QVERIFY(view.updatesEnabled());
    }
};

QTEST_MAIN(ChatViewTest)
#include "chat_view_test.moc"
