// One of the program's own pictures (SVG), drawn at whatever size and pixel density the screen has.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace quarvel::ui {

class ArtPicture : public QWidget {
    Q_OBJECT

  public:
    // `resource` names an SVG under ":/art/"; `size` is the picture's size in font-independent pixels.
    ArtPicture(const QString& resource, QSize size, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return size_; }
    // Whether the picture could be read; a missing one leaves its space empty.
    [[nodiscard]] bool loaded() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSvgRenderer* renderer_;
    QSize size_;
};

}  // namespace quarvel::ui
