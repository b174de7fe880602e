/*
 * Builds a fixed-size about dialog on black. An emblem picture spans the first two grid rows, with
 * the wordmark and a read-only credits box beside it. The version label and "OK" share the bottom
 * row. The version text is built once from the three numbers passed in, and present() brings an
 * already-built window forward. versionText() and credits() read back what the widgets hold.
 */
#include "ui/about_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/colors.h"
#include "ui/art_picture.h"
#include "ui/chat_view.h"

namespace quarvel::ui {
namespace {

// The credits box is sized from its own font, so it keeps this shape of 50 average characters by
// 12 lines at any font size.
constexpr int kCreditColumns = 50;
constexpr int kCreditLines = 12;

const char* const kCredits =
    "Quarvel\n"
    "A channel-operator bot for classic chat channels.\n"
    "\n"
    "Written and kept up by the Quarvel developers.\n"
    "\n"
    "Thanks to everyone who tested it, reported bugs and shared their scripts and ideas.\n"
    "\n"
    "http://www.quarvel.net";

}  // namespace

AboutWindow::AboutWindow(AppVersion version, QWidget* parent)
    // A title bar without the close, minimise and maximise boxes: "OK" is the way out.
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    // The dialog deletes itself once closed, so any pointer kept to it must be dropped then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Quarvel"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, toQColor(colors::Silver));
    setPalette(black);
    // Without auto-fill the black Window colour set above would not be painted behind the widgets.
    setAutoFillBackground(true);

    auto* grid = new QGridLayout(this);
    // The dialog takes the layout's size hint and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(14);
    auto* emblem = new ArtPicture(QStringLiteral("emblem.svg"), QSize(96, 96), this);
    emblem->setObjectName(QStringLiteral("emblem"));
    // The emblem occupies rows 0 and 1 of column 0, aligned to the top of that area.
    grid->addWidget(emblem, 0, 0, 2, 1, Qt::AlignTop);
    auto* wordmark = new ArtPicture(QStringLiteral("wordmark.svg"), QSize(240, 54), this);
    wordmark->setObjectName(QStringLiteral("wordmark"));
    grid->addWidget(wordmark, 0, 1, Qt::AlignLeft);

    credits_ = new QPlainTextEdit(QString::fromLatin1(kCredits), this);
    credits_->setReadOnly(true);
    // Read-only, but still selectable with the mouse or the keyboard so the credits can be copied.
    credits_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab moves the focus on instead of being taken by the text box.
    credits_->setTabChangesFocus(true);
    QPalette green = credits_->palette();
    green.setColor(QPalette::Base, Qt::black);
    green.setColor(QPalette::Text, toQColor(colors::Green));
    credits_->setPalette(green);
    const QFontMetrics metrics(credits_->font());
    // The width has no frame allowance, but the height does. With an average character width of 7,
    // a line spacing of 16 and a frame of 1, the box is 350 by 16*12+2 = 194.
    credits_->setFixedSize(metrics.averageCharWidth() * kCreditColumns,
                           metrics.lineSpacing() * kCreditLines + 2 * credits_->frameWidth());
    grid->addWidget(credits_, 1, 1);

    version_ = new QLabel(
        QStringLiteral("Version %1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision), this);
    version_->setObjectName(QStringLiteral("version"));
    // The label spans both columns of row 2, while "OK" sits right-aligned in column 1 of the same
    // row.
    grid->addWidget(version_, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, "OK" is pressed by Enter.
    ok_->setDefault(true);
    grid->addWidget(ok_, 2, 1, Qt::AlignRight);
    // Escape is the dialog's reject, so "OK" is both the default and the cancel button.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Tab from "OK" reaches the credits box.
    setTabOrder(ok_, credits_);
}

void AboutWindow::present() {
    show();
    raise();
    activateWindow();
    // The focus is set after showing, so "OK" has it whether the window was new or already open.
    ok_->setFocus();
}

QString AboutWindow::versionText() const { return version_->text(); }

QString AboutWindow::credits() const { return credits_->toPlainText(); }

}  // namespace quarvel::ui
