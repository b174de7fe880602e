/*
 * Keeps the user slots and a lower-cased name index in step, so a lookup is one hash probe and
 * listing order stays the slot order. Every change that adds or blanks a slot also moves
 * firstBlank_, which takeBlankSlot relies on to place new users without a scan.
 */
#include "users/user_table.h"

#include <cassert>

#include "core/text.h"

namespace quarvel {

void UserTable::reset() {
    slots_.assign(kInitialSlots, UserEntry{});
    index_.clear();
    firstBlank_ = 0;
}

// A case-insensitive repeat is blanked after the earlier slot claimed the name. For example, Bob,
// a blank entry and bob end as Bob, blank and blank, with firstBlank_ = 1.
void UserTable::assign(std::vector<UserEntry> entries) {
    slots_ = std::move(entries);
    index_.clear();
    firstBlank_ = slots_.size();
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].blank() && !index_.emplace(toLower(slots_[i].Name), i).second) slots_[i] = UserEntry{};
        if (slots_[i].blank() && firstBlank_ == slots_.size()) firstBlank_ = i;
    }
}

std::optional<size_t> UserTable::slotOf(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    const auto it = index_.find(toLower(name));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

const UserEntry* UserTable::find(std::string_view name) const {
    const auto slot = slotOf(name);
    return slot ? &slots_[*slot] : nullptr;
}

// With no blank slot, it grows by kGrowth first. For example, 20 full slots become 22, slot 20 is
// returned and firstBlank_ moves to 21.
size_t UserTable::takeBlankSlot() {
    if (firstBlank_ == slots_.size()) slots_.resize(slots_.size() + kGrowth);
    const size_t slot = firstBlank_;
    do {
        ++firstBlank_;
    } while (firstBlank_ < slots_.size() && !slots_[firstBlank_].blank());
    return slot;
}

void UserTable::set(std::string_view name, int16_t access, std::string_view flags, std::string_view rank) {
    if (name.empty()) return;
    if (const auto slot = slotOf(name)) {
        UserEntry& e = slots_[*slot];
        e.Access = access;
        e.Flags = flags;
        // An existing user keeps his rank when the new rank is empty or "Default". A new user
        // stores whatever rank is given.
        if (!rank.empty() && rank != "Default") e.Rank = rank;
        return;
    }
    const size_t slot = takeBlankSlot();
    slots_[slot] = UserEntry{std::string(name), access, std::string(flags), std::string(rank)};
    index_.emplace(toLower(name), slot);
}

bool UserTable::remove(std::string_view name) {
    const auto slot = slotOf(name);
    if (!slot) return false;
    index_.erase(toLower(name));
    slots_[*slot] = UserEntry{};
    // Lowering firstBlank_ makes the next new user fill the earliest gap.
    if (*slot < firstBlank_) firstBlank_ = *slot;
    return true;
}

std::optional<std::string> UserTable::replaceText(std::string_view name, std::string UserEntry::*field,
                                                  std::string value) {
    assert(field != &UserEntry::Name);  // the index is keyed by the name
    const auto slot = slotOf(name);
    if (!slot) return std::nullopt;
    std::string old = std::move(slots_[*slot].*field);
    slots_[*slot].*field = std::move(value);
    return old;
}

}  // namespace quarvel
