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
    bool operator==(const UserRow&) const = default;
};

enum class UserField { Name, Access, Rank };

[[nodiscard]] const std::string& fieldOf(const UserRow& row, UserField which);

// Every user of the table, in table order.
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

  private:
    std::vector<UserRow> rows_;
    std::optional<size_t> selected_;
};

struct UserRowsSave {
    // One slot per row, blank where the row has no name or cannot be stored.
    std::vector<UserEntry> entries;
    // What could not be stored as typed, one console line each.
    std::vector<std::string> refused;
};

// The rows as table slots: a named row keeps its position, its rank trimmed, its access the leading number
// of its text (none: 0). An access outside 16 bits, or a rank users.txt cannot hold, keeps the user's value
// in `old`; a name users.txt cannot hold, or one an earlier row already has, is not stored. Flags come
// from `old` by name.
[[nodiscard]] UserRowsSave slotsFromRows(const std::vector<UserRow>& rows, const UserTable& old);

// The editor's "Save": the table rebuilt from the rows, each refusal reported in orange, then users.txt
// written with its usual message. A refusal does not stop the save.
void saveUserRows(const std::vector<UserRow>& rows, UserDatabase& users, Console& console);

}  // namespace quarvel
