// The clan list: the bot's clan members in the order the clan list widget shows them, as the member packets
// leave it. The widget renders the items; the model holds no widget state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel {

struct ClanListItem {
    std::string name;
    std::string rank;    // rank name: the item's tag and the key of its icon
    std::string status;  // status name: the sub-item's icon key and tool tip

    // status " - " name " (" rank ") ", with the trailing blank.
    [[nodiscard]] std::string toolTip() const;
    bool operator==(const ClanListItem&) const = default;
};

// Told of every change, so a view can show the list again; a view renders, it never changes the list.
class ClanListListener {
  public:
    virtual ~ClanListListener() = default;
    // The members, or one member, changed: read items() again.
    virtual void clanListChanged() = 0;
    // The bot entered chat with the list emptied: the channel's users are shown again, and the clan's
    // tab is offered only to a Warcraft III bot.
    virtual void clanChatEntered(bool clanTab) = 0;
};

// The icon of a member's status: "Online" or "Offline", or empty for a status that has none.
[[nodiscard]] std::string clanStatusIcon(const std::string& status);

class ClanListModel {
  public:
    // Empties the list and fills it from a member list in the order received: the Chieftan first, then
    // the Shamans, Grunts and Peons, the last received of each group first; every other rank (the
    // probation Peons too) after them in the order received.
    void fill(const std::vector<ClanListItem>& members);
    void clear();
    // Entering chat empties the list; `clanTab`: the bot logged on with a Warcraft III product.
    void enterChat(bool clanTab);

    // A removal (empty rank) or a status change: an item of that name (any case) is removed, then put back
    // in its old place unless the rank is empty; a member not yet listed goes at the end. An empty list
    // stays empty: it was never filled, so there is nothing to keep in order.
    void UpdateClanMember(const std::string& name, const std::string& rank, const std::string& status);

    [[nodiscard]] const std::vector<ClanListItem>& items() const { return items_; }
    [[nodiscard]] bool empty() const { return items_.empty(); }

    // One listener at a time; nullptr for none. It must outlive the model or be taken off first.
    void setListener(ClanListListener* listener) { listener_ = listener; }

  private:
    void changed();

    std::vector<ClanListItem> items_;
    ClanListListener* listener_ = nullptr;
};

}  // namespace quarvel
