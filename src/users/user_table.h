// The user table: numbered slots in the order users are listed and saved, with an index by name so the
// lookups made for every chat line need no scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarvel {

struct UserEntry {
    std::string Name;  // empty: the slot is blank
    int16_t Access = 0;
    std::string Flags;
    std::string Rank;

    [[nodiscard]] bool blank() const { return Name.empty(); }
    bool operator==(const UserEntry&) const = default;
};

class UserTable {
  public:
    static constexpr size_t kInitialSlots = 20;
    static constexpr size_t kGrowth = 2;

    UserTable() { reset(); }

    // Back to the blank slots of a fresh load.
    void reset();
    // Takes these entries, one per slot, as the whole table (the user editor's save). A name held by an
    // earlier slot blanks the later one, so a name still holds one slot only.
    void assign(std::vector<UserEntry> entries);

    // Names are matched whole, without regard to case; a star or an "@realm" in a stored name is literal.
    [[nodiscard]] const UserEntry* find(std::string_view name) const;

    // Updates the user of that name (access and flags always, the rank only when it is neither empty nor
    // "Default"), or puts a new one into the first blank slot, growing the table when none is left.
    // An empty name does nothing.
    void set(std::string_view name, int16_t access, std::string_view flags, std::string_view rank);
    // Blanks the user's slot, which stays where it is for the next user. False when there is no such user.
    bool remove(std::string_view name);
    // Replaces the flags or the rank of a user; the old value, or nullopt when there is no such user.
    std::optional<std::string> replaceText(std::string_view name, std::string UserEntry::*field,
                                           std::string value);

    [[nodiscard]] const std::vector<UserEntry>& entries() const { return slots_; }

  private:
    [[nodiscard]] std::optional<size_t> slotOf(std::string_view name) const;
    size_t takeBlankSlot();

    std::vector<UserEntry> slots_;
    // Lower-cased name -> its slot. Every change goes through this class, so a name holds one slot only.
    std::unordered_map<std::string, size_t> index_;
    // No blank slot lies before this one; slots_.size() when there is none.
    size_t firstBlank_ = 0;
};

}  // namespace quarvel
