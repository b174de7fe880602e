#include "ui/splash_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quarvel::ui {
namespace {

QLabel* makeLabel(const QString& text, const QColor& color, int points, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSize(points);
    f.setBold(points > 20);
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
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(makeLabel(QStringLiteral("Quarvel"), QColor(0, 255, 0), 36, this));
    layout->addWidget(makeLabel(QStringLiteral("by The-Zint"), QColor(192, 192, 192), 11, this));
    layout->addStretch();
    version_ =
        makeLabel(QStringLiteral("v%1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision),
                  QColor(255, 255, 0), 9, this);
    version_->setObjectName(QStringLiteral("version"));
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(version_);
    setFixedSize(360, 200);

    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    timer_->start(kLifetimeMs);
}

QString SplashWindow::versionText() const { return version_->text(); }

// Labels leave clicks to their parent, so a click anywhere lands here.
void SplashWindow::mousePressEvent(QMouseEvent*) { close(); }
void SplashWindow::mouseDoubleClickEvent(QMouseEvent*) { close(); }
void SplashWindow::keyPressEvent(QKeyEvent*) { close(); }

void SplashWindow::closeEvent(QCloseEvent* event) {
    timer_->stop();
    event->accept();
    if (closedOnce_) return;
    closedOnce_ = true;
    if (closed_) {
        const auto closed = closed_;
        closed();
    }
}

}  // namespace quarvel::ui
