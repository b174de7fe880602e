#include "ui/byte_text.h"

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>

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
    field.setProperty(kShownText, field.text());
    field.setCursorPosition(0);
}

std::string bytesOf(const QLineEdit& field) {
    const QVariant shown = field.property(kShownText);
    if (shown.isValid() && shown.toString() == field.text())
        return field.property(kShownBytes).toByteArray().toStdString();
    return toBytes(field.text());
}

}  // namespace quarvel::ui
