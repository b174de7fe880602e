// Helpers shared by the list widgets: pictures drawn from our SVG files and tool tips shown as typed.
#pragma once

#include <QIcon>
#include <QString>

namespace quarvel::ui {

// A picture drawn from an SVG resource at the size a list shows, and at two and three times that size
// for high-density screens. A null icon when the resource cannot be read.
[[nodiscard]] QIcon svgIcon(const QString& path, int size);

// Tool tips guess rich text from the text itself, and names, clan tags and statstrings come from other
// users; the text is escaped and kept in one unwrapped line, blanks as they are.
[[nodiscard]] QString plainToolTip(const QString& text);

}  // namespace quarvel::ui
