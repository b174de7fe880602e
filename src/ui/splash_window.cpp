/*
 * Builds a fixed-size black splash with two pictures, a caption and the version, and closes it
 * after kLifetimeMs or at the first mouse press, double click or key. Every close path ends in
 * closeEvent, which stops the timer and calls the closed callback at most once before the window
 * deletes itself.
 */
#include "ui/splash_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/art_picture.h"

namespace quarvel::ui {
namespace {

// The colour goes on WindowText, the role a QLabel draws its text with; the font keeps its family
// and takes the given point size.
QLabel* makeLabel(const QString& text, const QColor& color, int points, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSize(points);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

SplashWindow::SplashWindow(AppVersion version, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), timer_(new QTimer(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("splash"));
    setWindowTitle(QStringLiteral("Quarvel"));
    // Strong focus lets the window take keyboard focus, so key presses reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);

    // The emblem beside the name, the author under the name, the version in the corner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* emblem = new ArtPicture(QStringLiteral("emblem.svg"), QSize(112, 112), this);
    emblem->setObjectName(QStringLiteral("emblem"));
    top->addWidget(emblem);
    auto* title = new QVBoxLayout;
    title->addStretch();
    auto* wordmark = new ArtPicture(QStringLiteral("wordmark.svg"), QSize(288, 65), this);
    wordmark->setObjectName(QStringLiteral("wordmark"));
    title->addWidget(wordmark);
    auto* author = makeLabel(QStringLiteral("by The-Zint"), QColor(192, 192, 192), 11, this);
    author->setObjectName(QStringLiteral("author"));
    author->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->addWidget(author);
    title->addStretch();
    top->addLayout(title);
    layout->addLayout(top);
    // E.g. version 1, 2, 3 shows as v1.2.3.
    version_ =
        makeLabel(QStringLiteral("v%1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision),
                  QColor(255, 255, 0), 9, this);
    version_->setObjectName(QStringLiteral("version"));
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(version_);
    // Sized now, so the owner can centre it before it is shown.
    layout->activate();

    // Single-shot: one timeout after kLifetimeMs (5000 ms), which closes the window.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    timer_->start(kLifetimeMs);
}

QString SplashWindow::versionText() const { return version_->text(); }

// Labels leave clicks to their parent, so a click anywhere lands here.
void SplashWindow::mousePressEvent(QMouseEvent*) { close(); }
// The second press of a double click arrives as a double-click event, not a press, so it needs its
// own handler.
void SplashWindow::mouseDoubleClickEvent(QMouseEvent*) { close(); }
void SplashWindow::keyPressEvent(QKeyEvent*) { close(); }

// The timer is stopped so a close by click leaves no timeout pending; closedOnce_ keeps the
// callback from running again if close comes a second time.
void SplashWindow::closeEvent(QCloseEvent* event) {
    timer_->stop();
    event->accept();
    if (closedOnce_) return;
    closedOnce_ = true;
    if (closed_) {
        // The callback is copied before the call, so it stays alive even if it replaces closed_
        // through setClosedCallback.
        const auto closed = closed_;
        closed();
    }
}

}  // namespace quarvel::ui
