// The right-hand column of the main window: the heading label (lblChannel), the "Channel"/"Clan" tab strip,
// and below it either the channel's users (channelUsers) or the clan list (lstClan). The channel's users
// render the roster view model, each with its icon and tool tip; like the chat view the list applies its
// changes at most once a frame, as a busy channel joins and leaves many times a second.
#pragma once

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "channel/roster_view.h"
#include "channel/user_popup.h"
#include "clan/clan_actions.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabBar;

namespace quarvel::ui {

class ClanListView;

// What the user list's popup items and double-click do with a user's name (chat bytes).
struct UserListActions {
    std::function<void(std::string command)> consoleCommand;  // "/ban " + name, ...
    std::function<void(std::string name)> whisper;            // "Whisper"
    std::function<void(std::string name)> wc3Invite;          // "WC3 Invite"
    std::function<void(std::string name, Ladder ladder)> webProfile;
    std::function<void(std::string name)> addFriend;   // "Add to Friends List"
    std::function<void(std::string name)> appendName;  // double-click
};

class UserList : public QWidget, public RosterViewSink {
    Q_OBJECT

  public:
    static constexpr int kWidth = 185;  // 2775 twips at the design's density
    static constexpr int kIconSize = 20;
    // Item data besides the display text: the icon index, the tool tip as plain text, the name's bytes.
    static constexpr int IconIndexRole = Qt::UserRole + 1;
    static constexpr int PlainToolTipRole = Qt::UserRole + 2;
    static constexpr int NameBytesRole = Qt::UserRole + 3;

    explicit UserList(QWidget* parent = nullptr);

    void insert(size_t row, std::string_view text, int icon, std::string_view toolTip) override;
    void remove(size_t row) override;
    void clear() override;
    void setHeading(std::string_view text) override;
    [[nodiscard]] bool listShown() const override;

    // Applies the changes still pending now; the frame timer does it at most kFrameMs after the first.
    void flush();
    static constexpr int kFrameMs = 20;

    void setActions(UserListActions actions) { actions_ = std::move(actions); }
    // The heading for the channel tab: the channel's name and user count.
    void setChannelHeading(std::function<std::string()> heading) { channelHeading_ = std::move(heading); }
    // Entering chat: the tab strip holds "Channel", and "Clan" too for a Warcraft III bot; the channel's
    // users are shown.
    void resetTabs(bool clanTab);
    void setListFontSize(int points);

    [[nodiscard]] QListWidget& list() { return *list_; }
    [[nodiscard]] QLabel& heading() { return *heading_; }
    [[nodiscard]] QTabBar& tabs() { return *tabs_; }
    [[nodiscard]] ClanListView& clanList() { return *clanList_; }
    [[nodiscard]] QMenu& popup() { return *popup_; }
    // The picture of an icon index 1 to 65; a null icon otherwise.
    [[nodiscard]] QIcon picture(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // An insert, or (without text) a removal, in the order the roster made them.
    struct Pending {
        bool remove = false;
        size_t row = 0;
        QString text;
        std::string name;
        int icon = 0;
        QString toolTip;
    };
    void schedule();
    void apply(const Pending& change);
    void tabChanged(int index);
    void buildPopup();
    void showPopup(const QPoint& globalPos);
    // The selected user's name bytes, if any.
    [[nodiscard]] std::optional<std::string> selectedName() const;
    void onSelected(const std::function<void(std::string)>& action);

    QLabel* heading_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QListWidget* list_ = nullptr;
    ClanListView* clanList_ = nullptr;
    QMenu* popup_ = nullptr;
    UserListActions actions_;
    std::function<std::string()> channelHeading_;
    bool rebuildingTabs_ = false;
    std::vector<QIcon> pictures_;  // by index, drawn when first needed
    std::vector<Pending> pending_;
    std::optional<QString> pendingHeading_;
    QTimer frame_;
};

}  // namespace quarvel::ui
