/*
 * Keeps the users table behind the UserAccess queries, the commands that change or list entries,
 * and the loading and saving of users.txt. LoadUsers fills the table and records a load state.
 * mayRewriteUnasked and SaveUsers read that state so that a file that was missing, unreadable or
 * only partly read is not replaced silently; SaveUsers first copies such a file to the backup and
 * then marks the state Whole. Every stored name, flags and rank is refused if it holds a double
 * quote.
 */
#include "users/user_database.h"

#include <filesystem>

#include "core/colors.h"
#include "core/stored_text.h"
#include "core/text.h"
#include "core/wildcard.h"
#include "users/users_file.h"

namespace quarvel {
namespace {

// Returned for the bot's own name whatever the table holds.
constexpr int kBotAccess = 999;
// Below this level a speaker may not act on a safelisted user.
constexpr int kSafelistOverride = 70;
// ListUsers starts a new line after every fifth listed user.
constexpr size_t kUsersPerListLine = 5;

std::string notFound(std::string_view name) { return "User [" + std::string(name) + "] not found"; }

std::string rankText(const UserEntry& e) { return e.Rank.empty() ? std::string("None") : e.Rank; }

// Only a to z change; every other byte, including bytes of multibyte characters, is left as it is.
std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Gives "description #number", the reverse of the order used for ranks file messages.
std::string errorText(FileError e) { return std::string(e.description) + " #" + std::to_string(e.number); }

}  // namespace

bool UserDatabase::occupied() const {
    std::error_code ec;
    // An error while checking counts as present, so anything that cannot be inspected is never
    // treated as a missing file.
    return std::filesystem::exists(folder_.path(kUsersFile), ec) || ec;
}

int UserDatabase::GetAccess(std::string_view name) const {
    // Compared without regard to case, and the check is skipped while BotName is empty.
    if (!chat_.BotName.empty() && equalsNoCase(name, chat_.BotName)) return kBotAccess;
    const UserEntry* e = table_.find(name);
    return e ? e->Access : 0;
}

// Leading commas are stripped from the target first, and the bot itself may act on anyone.
bool UserDatabase::CanModerate(std::string_view speaker, std::string_view target) const {
    while (!target.empty() && target.front() == ',') target.remove_prefix(1);
    if (!chat_.BotName.empty() && equalsNoCase(speaker, chat_.BotName)) return true;
    const int speakerAccess = GetAccess(speaker);
    // A speaker at 50 may not act on a safelisted user at 10, but a speaker at 70 or more can.
    // Beyond that the target's access must be strictly lower, so equals cannot act on each other.
    if (speakerAccess < kSafelistOverride && safelist_.IsOnSafelist(target)) return false;
    return GetAccess(target) < speakerAccess;
}

std::string UserDatabase::GetUserFlags(std::string_view name) const {
    const UserEntry* e = table_.find(name);
    return e ? e->Flags : std::string();
}

std::string UserDatabase::GetUserRank(std::string_view name) const {
    const UserEntry* e = table_.find(name);
    return e ? e->Rank : std::string();
}

// Refuses a double quote anywhere in value; the ranks file reader uses this check too.
std::optional<std::string> UserDatabase::refuseField(std::string_view value) {
    if (value.find('"') == std::string_view::npos) return std::nullopt;
    return "Names, flags and ranks cannot contain a double quote (\").";
}

std::optional<std::string> UserDatabase::refuseTyped(std::string_view field, std::string_view value) {
    // The stored-text rule is checked first, so its refusal wins over the double-quote one.
    if (auto refusal = refuseStoredText(field, value)) return refusal;
    return refuseField(value);
}

bool UserDatabase::SetUser(std::string_view name, int16_t access, std::string_view flags,
                           std::string_view rank) {
    // Returns false and leaves the table untouched for an empty name or a double quote in any
    // field.
    if (name.empty() || refuseField(name) || refuseField(flags) || refuseField(rank)) return false;
    table_.set(name, access, flags, rank);
    return true;
}

std::string UserDatabase::RemoveUser(std::string_view name) {
    if (!table_.remove(name)) return notFound(name);
    return "User [" + std::string(name) + "] removed";
}

std::string UserDatabase::SetUserRank(std::string_view name, std::string_view rank) {
    if (auto refusal = refuseTyped("rank", rank)) return *refusal;
    // replaceText returns the old value, or nullopt when the name is not in the table; the rank is
    // stored as typed.
    const auto old = table_.replaceText(name, &UserEntry::Rank, std::string(rank));
    if (!old) return notFound(name);
    return "User [" + std::string(name) + "] changed from: " + *old + " to: " + std::string(rank);
}

std::string UserDatabase::SetUserFlags(std::string_view name, std::string_view flags) {
    if (auto refusal = refuseTyped("flags", flags)) return *refusal;
    // Flags are stored uppercase, while the answer shows the old flags as they were stored.
    const std::string upper = upperAscii(flags);
    const auto old = table_.replaceText(name, &UserEntry::Flags, upper);
    if (!old) return notFound(name);
    return "User [" + std::string(name) + "] changed from: " + *old + " to: " + upper;
}

std::string UserDatabase::DescribeUser(std::string_view name) const {
    const UserEntry* e = table_.find(name);
    if (!e) return "[" + std::string(name) + "] was not found.";
    // Shows the stored spelling of the name rather than the one asked for; an empty rank shows as
    // "None".
    return "[" + e->Name + "] Access: " + std::to_string(e->Access) + " " + e->Flags +
           "| Rank: " + rankText(*e);
}

std::vector<std::string> UserDatabase::FindUsers(std::string_view pattern) const {
    // The "no matching usernames" answer echoes this lowered pattern.
    const std::string lowered = toLower(pattern);
    // The pattern is escaped once for the whole table; the names are matched as they are stored.
    const std::string escaped = EscapeWildcardText(lowered);
    std::vector<std::string> lines;
    for (const UserEntry& e : table_.entries()) {
        // Blank entries are skipped here, just as in ListUsers.
        if (e.blank() || !WildcardMatchAnyCase(escaped, e.Name)) continue;
        lines.push_back("[" + e.Name + "] {" + std::to_string(e.Access) + " " + e.Flags +
                        "} | Rank: " + rankText(e));
    }
    const size_t count = lines.size();
    // One match is answered on a single line; several matches get a count line after them, so
    // three matches give four lines.
    if (count == 0) return {"[" + lowered + "] has no matching usernames."};
    if (count == 1) return {"Found: " + lines.front()};
    lines.push_back("[" + std::to_string(count) + "] users found");
    return lines;
}

std::vector<std::string> UserDatabase::ListUsers() const {
    size_t total = 0;
    // Counted first so the separator after the last user can be left out.
    for (const UserEntry& e : table_.entries()) total += e.blank() ? 0 : 1;
    std::vector<std::string> lines(1);  // the caller names the first line
    size_t listed = 0;
    for (const UserEntry& e : table_.entries()) {
        if (e.blank()) continue;
        ++listed;
        lines.back() += e.Name + " {" + std::to_string(e.Access) + "}";
        // For seven users the first line holds five names ending in ", ", and the second reads
        // "Users: f {10}, g {5}(7 users)".
        if (listed < total) lines.back() += ", ";
        // Each "Users: " line is sent as a line of its own.
        if (listed % kUsersPerListLine == 0) lines.emplace_back("Users: ");
    }
    lines.back() += "(" + std::to_string(listed) + " users)";
    return lines;
}

void UserDatabase::LoadUsers() {
    // Emptied first, so a failed read leaves no users from before.
    table_.reset();
    const auto bytes = folder_.readAll(kUsersFile);
    if (!bytes) {
        // A present but unreadable file is Broken and an absent one is NoFile; neither is Whole,
        // so the next SaveUsers takes the backup path.
        const bool present = occupied();
        loadState_ = present ? LoadState::Broken : LoadState::NoFile;
        console_.AddChat("Invalid users file: " + errorText(present ? kPathFileAccess : kFileNotFound),
                         colors::Orange);
        return;
    }
    const UsersFileContents contents = readUsersFile(*bytes);
    // Records read before an error are kept, so a partly read file leaves a partial table with
    // state Broken.
    for (const UserEntry& e : contents.records) table_.set(e.Name, e.Access, e.Flags, e.Rank);
    if (contents.error) {
        loadState_ = LoadState::Broken;
        console_.AddChat("Invalid users file: " + errorText(*contents.error), colors::Orange);
        return;
    }
    loadState_ = LoadState::Whole;
    console_.AddChat("Users file loaded (" + std::to_string(contents.records.size()) + " users)",
                     colors::Silver);
}

bool UserDatabase::mayRewriteUnasked() const {
    switch (loadState_) {
        case LoadState::Whole:
            return true;
        case LoadState::NoFile:
            // Nothing was there to lose, unless a file has been put in place since.
            return !occupied();
        // NotLoaded and Broken never allow an unasked rewrite.
        case LoadState::NotLoaded:
        case LoadState::Broken:
            break;
    }
    return false;
}

bool UserDatabase::SaveUsers(bool quiet) {
    const auto fail = [&](FileError e) {
        console_.AddChat("Error saving users.txt: " + errorText(e), colors::Orange);
        return false;
    };
    // Whole means the file already matches the table, so only other states back it up first.
    if (loadState_ != LoadState::Whole) {
        // The file may hold users the table lacks; keep a copy before it is replaced.
        if (const auto old = folder_.readAll(kUsersFile)) {
            if (!folder_.replaceFile(kUsersBackupFile, *old, /*ownerOnly=*/false))
                return fail(kPathFileAccess);
        } else if (occupied()) {
            // A file that exists but cannot be read cannot be backed up, so nothing is written.
            return fail(kPathFileAccess);
        }
    }
    const UsersFileText text = writeUsersFile(table_.entries());
    // If the write fails the load state stays as it was, so the next save backs up again.
    if (!folder_.replaceFile(kUsersFile, text.bytes, /*ownerOnly=*/false)) return fail(kPathFileAccess);
    // The file now holds exactly the table, so later saves may rewrite it.
    loadState_ = LoadState::Whole;
    // quiet suppresses only the success message; failures are always reported through fail.
    if (!quiet)
        console_.AddChat("Users file saved (" + std::to_string(text.count) + " users)", colors::Silver);
    return true;
}

}  // namespace quarvel
