// The user editor: every user's name, access and rank in three parallel lists, edited through the fields
// below them. The rows and their rules live in UserEditor; this window renders them.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "users/user_editor.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quarvel::ui {

class UserEditorWindow : public QDialog {
    Q_OBJECT

  public:
    // "Save" hands the rows over and closes the window; it may be left empty.
    using SaveRows = std::function<void(const std::vector<UserRow>&)>;

    // A dialog of `parent`, centred on it; deletes itself when closed.
    UserEditorWindow(std::vector<UserRow> rows, SaveRows save, QWidget* parent = nullptr);

    // Shows the window with the focus on the user list, raising it when it is already open.
    void present();

    [[nodiscard]] const UserEditor& editor() const { return editor_; }
    [[nodiscard]] QListWidget& list(UserField which) const { return *lists_[index(which)]; }
    [[nodiscard]] QLineEdit& field(UserField which) const { return *fields_[index(which)]; }
    [[nodiscard]] QPushButton& saveButton() const { return *saveButton_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static constexpr size_t index(UserField which) { return static_cast<size_t>(which); }

    // Puts every row into the lists and the selected row into the fields.
    void render();
    void showSelection();
    void rowClicked(int row);
    void fieldEdited(UserField which, const QString& text);
    void addBlankUser();
    void removeUser();
    void save();

    UserEditor editor_;
    SaveRows save_;
    std::array<QListWidget*, 3> lists_{};
    std::array<QLineEdit*, 3> fields_{};
    QPushButton* saveButton_ = nullptr;
    bool rendering_ = false;  // the lists' own signals while they are refilled are not the owner's clicks
};

}  // namespace quarvel::ui
