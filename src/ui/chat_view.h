// The chat console of the main window: coloured plain-text runs on black, fed by the core's console.
// Changes are collected and applied together at most once a frame: a busy channel sends many lines per
// arrival, and each edit of the document would otherwise lay it out and paint it again.
#pragma once

#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>
#include <vector>

#include "core/ports/console_sink.h"

namespace quarvel::ui {

class ChatView : public QTextEdit, public ConsoleSink {
    Q_OBJECT

  public:
    explicit ChatView(QWidget* parent = nullptr);

    // "\r\n" starts a new block, so one block is one console line; a lone "\n" or "\r" breaks the
    // line inside its block.
    void append(std::string_view text, Color color, int fontSize) override;
    void deleteFirstLine() override;
    void clear() override;
    void setFontSize(int points) override;
    void beginUpdate() override;
    void endUpdate() override;

    // Applies the changes still pending now; the frame timer does it at most kFrameMs after the first.
    void flush();

    static constexpr int kFrameMs = 20;

  private:
    // An append, or (without text) the removal of the first line, in the order the console made them.
    struct Pending {
        bool deleteFirstLine = false;
        QString text;
        QTextCharFormat format;
    };
    void schedule(Pending change);
    // Removes `count` lines from the top in one edit; when the view does not follow the end, the lines
    // read stay where they are.
    void deleteFirstLines(int count, bool follow);
    // Everything up to and including the first line break; everything when there is none.
    void removeFirstLine();

    // Appends follow the end only while the view shows it; the owner's caret and selection are theirs.
    [[nodiscard]] bool atBottom() const;
    void scrollToBottom();
    void keepSelection(int anchor, int position);

    std::vector<Pending> pending_;
    QTimer frame_;
};

// 0x00BBGGRR as used by the core.
[[nodiscard]] QColor toQColor(Color color);

}  // namespace quarvel::ui
