// Text fields that show the bot's 8-bit text: what the program put into a field comes back byte for byte
// unless the owner edits it, so saving an unchanged window never re-encodes what a file held.
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QLineEdit;

namespace quarvel::ui {

[[nodiscard]] QString fromBytes(std::string_view bytes);
[[nodiscard]] std::string toBytes(const QString& text);

// Shows `bytes` in the field and remembers them.
void showBytes(QLineEdit& field, const std::string& bytes);
// The remembered bytes while the text is as shown, the typed text in the bot's code page once edited.
[[nodiscard]] std::string bytesOf(const QLineEdit& field);

}  // namespace quarvel::ui
