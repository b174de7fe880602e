/*
 * Converts between the bot's byte strings and the text the widgets show, and keeps the exact bytes
 * behind shown text. A line edit carries its bytes and its text as set on two dynamic properties.
 * KeptBytes keeps the pieces whose round trip loses bytes and puts them back when a line is read.
 */
#include "ui/byte_text.h"

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>
#include <algorithm>

#include "core/text.h"

namespace quarvel::ui {
namespace {

constexpr const char* kShownBytes = "quarvelShownBytes";
constexpr const char* kShownText = "quarvelShownText";

}  // namespace

QString fromBytes(std::string_view bytes) { return QString::fromStdString(toDisplayUtf8(bytes)); }

std::string toBytes(const QString& text) { return utf8ToCp1252(text.toStdString()); }

void showBytes(QLineEdit& field, const std::string& bytes) {
    const QString text = fromBytes(bytes);
    field.setText(text);
    field.setProperty(kShownBytes, QByteArray::fromStdString(bytes));
    // The text is read back from the field, so the comparison in bytesOf uses what the field
    // actually holds.
    field.setProperty(kShownText, field.text());
    field.setCursorPosition(0);
}

std::string bytesOf(const QLineEdit& field) {
    const QVariant shown = field.property(kShownText);
    // Any change to the text drops back to encoding whatever is now typed.
    if (shown.isValid() && shown.toString() == field.text())
        return field.property(kShownBytes).toByteArray().toStdString();
    return toBytes(field.text());
}

QString KeptBytes::show(const std::string& bytes) {
    QString shown = fromBytes(bytes);
    // Nothing is kept when the text converts back to the same bytes, or when it is empty. A text
    // already kept is not added twice.
    if (toBytes(shown) == bytes || shown.isEmpty()) return shown;
    for (const Piece& p : kept_)
        if (p.shown == shown) return shown;
    constexpr size_t kMaxKept = 64;  // a line holds a few names; old ones have long left it
    if (kept_.size() >= kMaxKept) kept_.erase(kept_.begin());
    // The new piece goes before the first shorter one, which keeps the longest first. For example,
    // shown lengths 7 and 4 plus a new 5 give 7, 5, 4.
    const auto at = std::find_if(kept_.begin(), kept_.end(),
                                 [&](const Piece& p) { return p.shown.size() < shown.size(); });
    kept_.insert(at, Piece{shown, bytes});
    return shown;
}

std::string KeptBytes::bytesOf(const QString& text) const {
    std::string out;
    QString typed;
    for (qsizetype i = 0; i < text.size();) {
        const Piece* found = nullptr;
        // Because the pieces are longest first, the longest piece matching at position i wins over
        // a shorter one that is its prefix.
        for (const Piece& p : kept_) {
            if (text.mid(i, p.shown.size()) == p.shown) {
                found = &p;
                break;
            }
        }
        if (!found) {
            typed += text[i++];
            continue;
        }
        // Typed characters collected since the last piece are encoded together before the piece's
        // own bytes are appended.
        out += toBytes(typed);
        typed.clear();
        out += found->bytes;
        i += found->shown.size();
    }
    return out + toBytes(typed);
}

}  // namespace quarvel::ui
