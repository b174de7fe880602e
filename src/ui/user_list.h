// The user list at the right of the main window: the heading label above the channel's users, each with
// its icon and tool tip. It renders the roster view model; like the chat view it applies its changes at
// most once a frame, as a busy channel joins and leaves many times a second.
#pragma once

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <optional>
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

    // Applies the changes still pending now; the frame timer does it at most kFrameMs after the first.
    void flush();
    static constexpr int kFrameMs = 20;

    [[nodiscard]] QListWidget& list() { return *list_; }
    [[nodiscard]] QLabel& heading() { return *heading_; }
    // The picture of an icon index 1 to 65; a null icon otherwise.
    [[nodiscard]] QIcon picture(int index);

  private:
    // An insert, or (without text) a removal, in the order the roster made them.
    struct Pending {
        bool remove = false;
        size_t row = 0;
        QString text;
        int icon = 0;
        QString toolTip;
    };
    void schedule();
    void apply(const Pending& change);

    QLabel* heading_ = nullptr;
    QListWidget* list_ = nullptr;
    std::vector<QIcon> pictures_;  // by index, drawn when first needed
    std::vector<Pending> pending_;
    std::optional<QString> pendingHeading_;
    QTimer frame_;
};

}  // namespace quarvel::ui
