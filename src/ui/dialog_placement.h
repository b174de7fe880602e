// Showing a secondary window: centred on its owner, in front, with the keyboard focus where the program
// puts it (a plain X server without a window manager gives none by itself).
#pragma once

class QWidget;

namespace quarvel::ui {

// Centres `window` on `owner` (on the screen without one), shows it, raises it and focuses `focus`.
void presentWindow(QWidget& window, QWidget* owner, QWidget* focus);

}  // namespace quarvel::ui
