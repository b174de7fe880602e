/*
 * Keeps the clan members in display order and tells the one listener after each change. fill sorts
 * a whole member list by rank through insertion positions. UpdateClanMember then edits single
 * members in place, so it only acts once a list exists.
 */
#include "clan/clan_list.h"

#include <algorithm>

#include "core/text.h"

namespace quarvel {

std::string ClanListItem::toolTip() const { return status + " - " + name + " (" + rank + ") "; }

std::string clanStatusIcon(const std::string& status) {
    if (status == "Offline") return "Offline";
    // Members in a channel or a game are online too; only the two pictures exist.
    if (status == "Online" || status == "In Channel" || status == "In Public Game" ||
        status == "In Private Game")
        return "Online";
    return {};
}

void ClanListModel::changed() {
    if (listener_) listener_->clanListChanged();
}

void ClanListModel::clear() {
    // Only an actual change is reported; clearing an empty list tells the listener nothing.
    const bool had = !items_.empty();
    items_.clear();
    if (had) changed();
}

void ClanListModel::enterChat(bool clanTab) {
    // No clanListChanged here: clanChatEntered already tells the view that the list was emptied.
    items_.clear();
    if (listener_) listener_->clanChatEntered(clanTab);
}

void ClanListModel::fill(const std::vector<ClanListItem>& members) {
    items_.clear();
    // Positions from 0: `shamans` is where the first Shaman goes (after the Chieftan, once he came).
    size_t shamans = 0;
    size_t shamanCount = 0;
    size_t gruntCount = 0;
    for (const ClanListItem& m : members) {
        // A rank not matched below keeps the end position, so it stays after every known group, in
        // arrival order.
        size_t at = items_.size();
        if (m.rank == "Chieftan") {
            at = 0;
            shamans = 1;
        } else if (m.rank == "Shaman") {
            // Inserting at the front of the group puts the latest arrival first: Shamans A then B
            // list as Chieftan, B, A.
            at = shamans;
            ++shamanCount;
        } else if (m.rank == "Grunt") {
            at = shamans + shamanCount;
            ++gruntCount;
        } else if (m.rank == "Peon") {
            at = shamans + shamanCount + gruntCount;
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(at, items_.size())), m);
    }
    changed();
}

void ClanListModel::UpdateClanMember(const std::string& name, const std::string& rank,
                                     const std::string& status) {
    if (items_.empty()) return;
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&](const ClanListItem& i) { return equalsNoCase(i.name, name); });
    if (found == items_.end()) {
        // A removal of someone not listed adds nobody.
        if (rank.empty()) return;
        items_.push_back({name, rank, status});
        changed();
        return;
    }
    // erase returns the position of the next element, so inserting there restores the old place.
    const auto at = items_.erase(found);
    if (!rank.empty()) items_.insert(at, {name, rank, status});
    changed();
}

}  // namespace quarvel
