// The user list at the right of the main window: the heading label above the channel's users, each with
// its icon and tool tip. It renders the roster view model.
#pragma once

#include <QIcon>
#include <QWidget>
#include <vector>

#include "channel/roster_view.h"

class QLabel;
class QListWidget;

namespace quarvel::ui {

class UserList : public QWidget, public RosterViewSink {
    Q_OBJECT

  public:
    static constexpr int kWidth = 185;  // 2775 twips
    static constexpr int kIconSize = 20;
    // Item data besides the display text: the icon index and the tool tip as plain text.
    static constexpr int IconIndexRole = Qt::UserRole + 1;
    static constexpr int PlainToolTipRole = Qt::UserRole + 2;

    explicit UserList(QWidget* parent = nullptr);

    void insert(size_t row, std::string_view text, int icon, std::string_view toolTip) override;
    void remove(size_t row) override;
    void clear() override;
    void setHeading(std::string_view text) override;
    [[nodiscard]] bool listShown() const override;

    [[nodiscard]] QListWidget& list() { return *list_; }
    [[nodiscard]] QLabel& heading() { return *heading_; }
    // The picture of an icon index 1 to 65; a null icon otherwise.
    [[nodiscard]] QIcon picture(int index);

  private:
    QLabel* heading_ = nullptr;
    QListWidget* list_ = nullptr;
    std::vector<QIcon> pictures_;  // by index, drawn when first needed
};

}  // namespace quarvel::ui
