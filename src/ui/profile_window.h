// The profile window: renders the profile window state of the core and hands every button to it.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "core/profiles.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;
class QRadioButton;

namespace quarvel::ui {

// What the window's controls do. Each operation takes the window state with the controls already read
// into it and leaves what the window is to show next.
struct ProfileWindowActions {
    std::function<Profiles::Window()> open;
    std::function<void(Profiles::Window&, int index)> select;
    std::function<void(Profiles::Window&)> add;
    std::function<void(Profiles::Window&)> remove;  // the owner has confirmed
    std::function<void(Profiles::Window&)> rename;
    std::function<void(Profiles::Window&)> save;  // "&Save"
    std::function<void()> cancel;                 // "&Cancel", Escape or closing the window
};

class ProfileWindow : public QDialog {
    Q_OBJECT

  public:
    // Opens the profiles at once (`actions.open`) and shows them; call present() to show the window.
    explicit ProfileWindow(ProfileWindowActions actions, QWidget* owner = nullptr);

    // A window over `owner` that deletes itself when it closes.
    static ProfileWindow* openOver(QWidget* owner, ProfileWindowActions actions);

    // Centred on the owner, in front, with the focus on the profile list.
    void present();
    // The hide hot key takes the profile window along with the main window.
    void hideIfVisible();

  public slots:
    void reject() override;

  private:
    void buildControls();
    void render();
    void readControls();
    void run(const std::function<void(Profiles::Window&)>& action);
    void onSelected(int row);
    void askRemove();
    void onSave();

    ProfileWindowActions actions_;
    Profiles::Window w_;
    bool finished_ = false;

    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* rename_ = nullptr;
    QLineEdit* fontSize_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* cdkey_ = nullptr;
    QLineEdit* expkey_ = nullptr;
    QLineEdit* home_ = nullptr;
    QLineEdit* trigger_ = nullptr;
    QComboBox* server_ = nullptr;
    std::array<QRadioButton*, 7> products_{};
    QButtonGroup* productGroup_ = nullptr;
    QRadioButton* plugYes_ = nullptr;
    QRadioButton* plugNo_ = nullptr;
    QButtonGroup* plugGroup_ = nullptr;
    QCheckBox* autoconnect_ = nullptr;
    QCheckBox* usebnls_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace quarvel::ui
