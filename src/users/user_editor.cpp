#include "users/user_editor.h"

#include <cstdint>
#include <limits>
#include <unordered_set>

#include "core/colors.h"
#include "core/text.h"

namespace quarvel {
namespace {

std::string UserRow::*member(UserField which) {
    switch (which) {
        case UserField::Name:
            return &UserRow::name;
        case UserField::Access:
            return &UserRow::access;
        case UserField::Rank:
            break;
    }
    return &UserRow::rank;
}

struct AccessText {
    int16_t value = 0;
    bool fits = true;
};

// The leading number, halves to even; no number at all counts as 0.
AccessText readAccess(std::string_view text) {
    if (!leadingDecimal(text)) return {};
    const auto value =
        leadingNumber(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    if (!value) return {0, false};
    return {static_cast<int16_t>(*value), true};
}

// The row as it would read had the editor opened on the table as it is now: a text the owner left as it
// opened takes the present value, and a user gone meanwhile whose row he left alone is no row.
UserRow rebased(UserRow row, const UserTable& now) {
    if (!row.opened) return row;
    const UserEntry& was = *row.opened;
    const bool sameName = row.name == was.Name;
    const bool sameAccess = row.access == std::to_string(was.Access);
    const bool sameRank = row.rank == was.Rank;
    const UserEntry* present = now.find(was.Name);
    if (!present) {
        if (sameName && sameAccess && sameRank) row.name.clear();
        return row;
    }
    if (sameName) row.name = present->Name;
    if (sameAccess) row.access = std::to_string(present->Access);
    if (sameRank) row.rank = present->Rank;
    return row;
}

}  // namespace

const std::string& fieldOf(const UserRow& row, UserField which) { return row.*member(which); }

std::vector<UserRow> userRows(const UserTable& table) {
    std::vector<UserRow> rows;
    for (const UserEntry& e : table.entries())
        if (!e.blank()) rows.push_back({e.Name, std::to_string(e.Access), e.Rank, e});
    return rows;
}

UserEditor::UserEditor(std::vector<UserRow> rows) : rows_(std::move(rows)) { addBlankUser(); }

std::string UserEditor::field(UserField which) const {
    if (!selected_) return {};
    return fieldOf(rows_[*selected_], which);
}

void UserEditor::select(std::optional<size_t> row) {
    selected_ = row && *row < rows_.size() ? row : std::nullopt;
}

void UserEditor::setField(UserField which, std::string text) {
    if (selected_) rows_[*selected_].*member(which) = std::move(text);
}

void UserEditor::addBlankUser() {
    rows_.emplace_back();
    selected_ = rows_.size() - 1;
}

void UserEditor::removeUser() {
    if (!selected_) return;
    const size_t position = *selected_;
    if (const auto& opened = rows_[position].opened) removed_.push_back({{}, {}, {}, opened});
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position));
    select(position);
}

std::vector<UserRow> UserEditor::rowsToSave() const {
    std::vector<UserRow> rows = rows_;
    rows.insert(rows.end(), removed_.begin(), removed_.end());
    return rows;
}

UserRowsSave slotsFromRows(const std::vector<UserRow>& rows, const UserTable& now) {
    UserRowsSave save;
    save.entries.resize(rows.size());
    std::unordered_set<std::string> stored;  // lower-cased names already given a slot
    std::unordered_set<std::string> shown;   // lower-cased names of the users the rows opened with
    for (const UserRow& row : rows)
        if (row.opened) shown.insert(toLower(row.opened->Name));
    for (size_t i = 0; i < rows.size(); ++i) {
        UserRow typed = rows[i];
        typed.name = std::string(trim(typed.name));  // a name of blanks is no name
        const UserRow row = rebased(std::move(typed), now);
        if (row.name.empty()) continue;
        const std::string tag = "User [" + row.name + "]";
        if (const auto refusal = UserDatabase::refuseField(row.name)) {
            save.refused.push_back(tag + " not saved. " + *refusal);
            // The user the row showed stays as he is rather than go with his access, flags and rank.
            const UserEntry* kept = row.opened ? now.find(row.opened->Name) : nullptr;
            if (kept && stored.insert(toLower(kept->Name)).second) save.entries[i] = *kept;
            continue;
        }
        if (!stored.insert(toLower(row.name)).second) {
            save.refused.push_back(tag + " is listed twice; only the first row was saved.");
            // A user renamed onto another's name keeps his own entry rather than vanish.
            const UserEntry* kept = row.opened && !equalsNoCase(row.opened->Name, row.name)
                                        ? now.find(row.opened->Name)
                                        : nullptr;
            if (kept && stored.insert(toLower(kept->Name)).second) save.entries[i] = *kept;
            continue;
        }
        const UserEntry* before = now.find(row.name);
        UserEntry& e = save.entries[i];
        e.Name = row.name;
        // The editor never shows the flags, so they stay with the name.
        e.Flags = before ? before->Flags : std::string();

        const AccessText access = readAccess(row.access);
        e.Access = access.fits ? access.value : (before ? before->Access : int16_t{0});
        if (!access.fits)
            save.refused.push_back(tag + ": access " + row.access + " does not fit, kept at " +
                                   std::to_string(e.Access));

        const std::string rank(trim(row.rank));
        if (const auto refusal = UserDatabase::refuseField(rank)) {
            e.Rank = before ? before->Rank : std::string();
            save.refused.push_back(tag + ": rank not saved. " + *refusal);
        } else {
            e.Rank = rank;
        }
    }
    // Added while the editor was open: no row knew them, and the owner's save is no reason to drop them.
    for (const UserEntry& e : now.entries())
        if (!e.blank() && !shown.contains(toLower(e.Name)) && stored.insert(toLower(e.Name)).second)
            save.entries.push_back(e);
    return save;
}

void saveUserRows(const std::vector<UserRow>& rows, UserDatabase& users, Console& console) {
    UserRowsSave save = slotsFromRows(rows, users.table());
    for (const std::string& line : save.refused) console.AddChat(line, colors::Orange);
    users.replaceTable(std::move(save.entries));
    users.SaveUsers();
}

}  // namespace quarvel
