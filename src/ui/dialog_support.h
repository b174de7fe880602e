// What the secondary windows share: being shown centred on their owner with the focus set (a plain X
// server without a window manager gives none by itself), their button row, and option buttons shown from
// a value.
#pragma once

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace quarvel::ui {

// Centres `window` on `owner` (on the screen without one), shows it, raises it and focuses `focus`.
void presentWindow(QWidget& window, QWidget* owner, QWidget* focus);

// The default button (Enter) and "&Cancel" at the right of a row.
struct DialogButtons {
    QHBoxLayout* row;
    QPushButton* ok;
    QPushButton* cancel;
};
[[nodiscard]] DialogButtons dialogButtons(QWidget& parent, const QString& okCaption);

// Checks the button with `id` and clears the others; for an id the group lacks no button stays checked.
void checkOnly(QButtonGroup& group, int id);

}  // namespace quarvel::ui
