// The about window: the program's pictures, its credits and its version.
#pragma once

#include <QDialog>

#include "ui/splash_window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quarvel::ui {

class AboutWindow : public QDialog {
    Q_OBJECT

  public:
    // A dialog of `parent`, centred on it; deletes itself when closed. "OK", Enter and Escape close it.
    explicit AboutWindow(AppVersion version, QWidget* parent = nullptr);

    // Shows the window with the focus on "OK", raising it when it is already open.
    void present();

    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QString credits() const;
    [[nodiscard]] QPushButton& okButton() const { return *ok_; }

  private:
    QLabel* version_;
    QPlainTextEdit* credits_;
    QPushButton* ok_;
};

}  // namespace quarvel::ui
