// The chat console of the main window: coloured plain-text runs on black, fed by the core's console.
#pragma once

#include <QTextEdit>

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

  private:
    // Appends follow the end only while the view shows it; the owner's caret and selection are theirs.
    [[nodiscard]] bool atBottom() const;
    void scrollToBottom();
    void keepSelection(int anchor, int position);

    int updateDepth_ = 0;
};

// 0x00BBGGRR as used by the core.
[[nodiscard]] QColor toQColor(Color color);

}  // namespace quarvel::ui
