// The clan list beside the chat (lstClan): one row per member with the rank's picture, the status picture
// in a second column and the member's tool tip, in the model's order. Right button released over it opens
// the clan popup, which acts on the selected member.
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <optional>

#include "clan/clan_actions.h"
#include "clan/clan_list.h"

class QMenu;

namespace quarvel::ui {

// What the clan popup's items do, on the member at a row of the list.
struct ClanListActions {
    std::function<void(size_t row)> promote;  // "WC3 Promote"
    std::function<void(size_t row)> demote;   // "WC3 Demote"
    std::function<void(size_t row)> remove;   // "Remove from Clan"
    std::function<void(size_t row, Ladder ladder)> webProfile;
};

class ClanListView : public QTreeWidget, public ClanListListener {
    Q_OBJECT

  public:
    static constexpr int kIconSize = 20;
    // Item data of the name column besides its text: the rank name (the original's tag).
    static constexpr int RankRole = Qt::UserRole + 1;

    explicit ClanListView(QWidget* parent = nullptr);

    // The list shown; the owner keeps the model alive while it is set.
    void setModel(const ClanListModel* model);
    void setActions(ClanListActions actions) { actions_ = std::move(actions); }
    // Entering chat: whether the clan's tab is offered.
    void setChatEnteredCallback(std::function<void(bool clanTab)> entered) { entered_ = std::move(entered); }

    void clanListChanged() override;
    void clanChatEntered(bool clanTab) override;

    [[nodiscard]] QMenu& popup() { return *popup_; }
    // The row of the selected member, if any.
    [[nodiscard]] std::optional<size_t> selectedRow() const;
    // The picture of an icon key ("Chieftan" ... "Offline"); a null icon for an unknown key.
    [[nodiscard]] QIcon picture(const std::string& key);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void refill();
    void showPopup(const QPoint& globalPos);
    void run(const std::function<void(size_t)>& action);

    const ClanListModel* model_ = nullptr;
    ClanListActions actions_;
    std::function<void(bool)> entered_;
    QMenu* popup_ = nullptr;
    std::map<std::string, QIcon> pictures_;
};

}  // namespace quarvel::ui
