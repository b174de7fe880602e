// The user editor: every user's name, access and rank as rows the owner edits by hand, and how a save
// turns the rows back into the user table. The flags are not shown there and are kept by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/console.h"
#include "users/user_database.h"
#include "users/user_table.h"

namespace quarvel {

// One user as the editor shows it; the access is the text as typed.
struct UserRow {
    std::string name;
    std::string access;
    std::string rank;
    // The user the row showed when the editor opened; none for a row added there. The editor stays open
    // while commands change the table, and the save tells the owner's edits from theirs by this.
    std::optional<UserEntry> opened = std::nullopt;
    // Rows are alike when they show the same texts.
    bool operator==(const UserRow& other) const {
        return name == other.name && access == other.access && rank == other.rank;
    }
};

enum class UserField { Name, Access, Rank };

[[nodiscard]] const std::string& fieldOf(const UserRow& row, UserField which);

// Every user of the table, in table order, each row remembering him.
[[nodiscard]] std::vector<UserRow> userRows(const UserTable& table);

// The rows of an open editor and the one row selected in all three columns.
class UserEditor {
  public:
    // Opening: the users' rows, then a blank row, selected.
    explicit UserEditor(std::vector<UserRow> rows);

    [[nodiscard]] const std::vector<UserRow>& rows() const { return rows_; }
    [[nodiscard]] std::optional<size_t> selected() const { return selected_; }
    // The selected row's texts; empty when no row is selected.
    [[nodiscard]] std::string field(UserField which) const;

    // A row past the end selects none.
    void select(std::optional<size_t> row);
    // A field's change goes straight into the selected row; with none selected it goes nowhere.
    void setField(UserField which, std::string text);
    // "Add Blank User": an empty row at the end, selected.
    void addBlankUser();
    // "Remove User": the selected row goes and the row taking its place is selected (none after the last).
    void removeUser();

    // What "Save" hands over: the rows, then each removed user's row emptied, so that the save can tell a
    // user the owner removed from one a command added meanwhile.
    [[nodiscard]] std::vector<UserRow> rowsToSave() const;

  private:
    std::vector<UserRow> rows_;
    std::vector<UserRow> removed_;
    std::optional<size_t> selected_;
};

struct UserRowsSave {
    // One slot per row, blank where the row has no name or cannot be stored; then the users kept that no
    // row opened with.
    std::vector<UserEntry> entries;
    // What could not be stored as typed, one console line each.
    std::vector<std::string> refused;
};

// The rows as slots of the table `now` holds: a named row keeps its position, its name and rank trimmed,
// its access the leading number of its text (none: 0). An access outside 16 bits, or a rank users.txt
// cannot hold, keeps the user's value in `now`; a name users.txt cannot hold keeps the user the row opened
// with as he is, and a name an earlier row already has is not stored. Flags come from `now` by name.
// The owner's edits are laid over the table as it is now: what he left as it opened takes the present
// value, a user gone meanwhile whose row he left alone stays gone, and a user no row opened with (added
// meanwhile) is kept after the rows. With no change meanwhile this is the table rebuilt from the rows.
[[nodiscard]] UserRowsSave slotsFromRows(const std::vector<UserRow>& rows, const UserTable& now);

// The editor's "Save": the table made from the rows as above, each refusal reported in orange, then users.txt
// written with its usual message. A refusal does not stop the save.
void saveUserRows(const std::vector<UserRow>& rows, UserDatabase& users, Console& console);

}  // namespace quarvel
