// Text fields that show the bot's 8-bit text: what the program put into a field comes back byte for byte
// unless the owner edits it, so saving an unchanged window never re-encodes what a file held.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;

namespace quarvel::ui {

[[nodiscard]] QString fromBytes(std::string_view bytes);
[[nodiscard]] std::string toBytes(const QString& text);

// Texts the program put into an editable line (names from chat, history items) whose bytes the code page
// cannot give back (a UTF-8 name in Cyrillic, say): the line's text is turned back into bytes with those
// pieces as they came, the rest as typed.
class KeptBytes {
  public:
    // The text to show for `bytes`; remembered when showing it loses bytes.
    QString show(const std::string& bytes);
    [[nodiscard]] std::string bytesOf(const QString& text) const;
    void clear() { kept_.clear(); }

  private:
    struct Piece {
        QString shown;
        std::string bytes;
    };
    std::vector<Piece> kept_;  // longest shown text first
};

// Shows `bytes` in the field and remembers them.
void showBytes(QLineEdit& field, const std::string& bytes);
// The remembered bytes while the text is as shown, the typed text in the bot's code page once edited.
[[nodiscard]] std::string bytesOf(const QLineEdit& field);

}  // namespace quarvel::ui
