// The options window: shows the options fields of the core and hands them back on "&Save Settings".
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "core/options_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace quarvel::ui {

class OptionsWindow : public QDialog {
    Q_OBJECT

  public:
    // `save` gets the controls as the owner left them; the window closes after it.
    OptionsWindow(const OptionsFields& fields, std::function<void(const OptionsFields&)> save,
                  QWidget* owner = nullptr);

    // A window over `owner` that deletes itself when it closes.
    static OptionsWindow* openOver(QWidget* owner, const OptionsFields& fields,
                                   std::function<void(const OptionsFields&)> save);

    // Centred on the owner, in front, with the focus on the first control.
    void present();
    // The controls read back.
    [[nodiscard]] OptionsFields fields() const;

  private:
    struct Check {
        bool OptionsFields::*field;
        QCheckBox* box;
    };
    // Option buttons: a pair stands for a Boolean (id 1 True, 0 False), three buttons for a value each.
    struct Buttons {
        bool OptionsFields::*flag;
        int OptionsFields::*choice;
        QButtonGroup* group;
    };
    struct Field {
        std::string OptionsFields::*field;
        QLineEdit* edit;
    };

    QCheckBox* addCheck(QWidget* parent, const QString& caption, bool OptionsFields::*field,
                        const QString& toolTip = {});
    struct Option {
        QString caption;
        int id;  // 1 True and 0 False for a pair, else the setting's value
        QString toolTip = {};
    };
    // The buttons in a row (or a column), named `name` + id.
    QWidget* addButtons(QWidget* parent, const QString& name, const std::vector<Option>& options,
                        bool OptionsFields::*flag, int OptionsFields::*choice, bool vertical);
    QLineEdit* addField(QWidget* parent, const QString& name, std::string OptionsFields::*field,
                        const QString& toolTip = {});
    void render();
    void onSave();

    OptionsFields shown_;
    std::function<void(const OptionsFields&)> save_;
    std::vector<Check> checks_;
    std::vector<Buttons> buttons_;
    std::vector<Field> fields_;
    QComboBox* bnls_ = nullptr;
    QWidget* first_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool saved_ = false;
};

}  // namespace quarvel::ui
