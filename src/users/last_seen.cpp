/*
 * Keeps a table of user sightings, sorted by lower-cased name with one slot per name. LoadLastSeen
 * fills it from lastseen.txt, TouchLastSeen records new sightings, LastSeenReply looks names up by
 * binary search, and SaveLastSeen or the module save writes it back. lastSeenAge turns each stored
 * time into text whose order is time order, so trimming and adding can find the oldest sighting.
 * loadState_ records how much of the file the last load took in. It decides whether an unasked
 * save may overwrite the file and whether a backup is made first.
 */
#include "users/last_seen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>

#include "core/colors.h"
#include "core/file_error.h"
#include "core/text.h"
#include "core/time_format.h"

namespace quarvel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool lessByName(const LastSeenEntry& a, const LastSeenEntry& b) { return a.Name < b.Name; }

std::string errorText(FileError e) { return std::string(e.description) + " #" + std::to_string(e.number); }

// The words of a line, split at runs of blanks.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ') ++at;
        // Empty pieces are skipped, so leading, trailing and repeated blanks give no words. Only '
        // ' separates words: a tab stays inside one.
        if (at > start) out.push_back(line.substr(start, at - start));
    }
    return out;
}

// Reads up to `maxDigits` digits at `at` into `value`.
bool readNumber(std::string_view text, size_t& at, size_t maxDigits, int& value) {
    // value is reset even when no digit follows. Success needs at least one digit, and reading
    // stops at maxDigits: "123" with a cap of 2 gives 12 and leaves `at` on the '3'.
    const size_t start = at;
    value = 0;
    while (at < text.size() && at - start < maxDigits && isDigit(text[at]))
        value = value * 10 + (text[at++] - '0');
    return at > start;
}

bool expect(std::string_view text, size_t& at, char c) {
    // `at` moves only on a match. A failed chain leaves it partly advanced, which the caller
    // discards.
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

LastSeenFileContents readLastSeenContents(std::string_view bytes) {
    LastSeenFileContents out;
    size_t at = 0;
    while (at < bytes.size()) {
        // A line ends at the first CR or LF. The step below swallows an LF that directly follows a
        // CR, so CR LF ends one line, not two.
        const size_t end = bytes.find_first_of("\r\n", at);
        // With no line end left, substr with npos takes the rest of the bytes.
        const std::string_view line = bytes.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
        // For "a b c\r\nd e f", `at` lands on the '\n' and is moved past it, so the next line
        // starts at 'd'. "\r\r" instead yields an empty line between the two CRs.
        if (end != std::string_view::npos && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n')
            ++at;
        const std::vector<std::string_view> w = words(line);
        // Empty lines (such as a trailing one) are not counted, so they alone never mark the file
        // as broken.
        if (w.size() < 3) {
            if (!w.empty()) ++out.unreadLines;  // a blank line held nothing
            continue;
        }
        // The two time words are joined by one blank however they were spaced. Duplicate names are
        // kept here and merged by LoadLastSeen.
        out.entries.push_back({toLower(w[0]), std::string(w[1]) + " " + std::string(w[2])});
    }
    return out;
}

std::vector<LastSeenEntry> readLastSeenFile(std::string_view bytes) {
    return readLastSeenContents(bytes).entries;
}

std::string writeLastSeenFile(const std::vector<LastSeenEntry>& entries) {
    std::string out;
    for (const LastSeenEntry& e : entries)
        if (!e.Name.empty()) out += e.Name + " " + e.Seen + "\r\n";
    return out;
}

std::string lastSeenAge(std::string_view seen) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    // Checked character by character against the shape. A match is returned unchanged, because in
    // this format text order equals time order.
    bool sortable = seen.size() == kShape.size();
    for (size_t i = 0; sortable && i < seen.size(); ++i)
        sortable = kShape[i] == 'd' ? isDigit(seen[i]) : seen[i] == kShape[i];
    if (sortable) return std::string(seen);
    // An older file's short date and long time, "12/11/2026 2:03:04".
    size_t at = 0;
    int month, day, year, hour, minute, second;
    // The chain must consume the whole text. "12/11/2026 2:03:04" reads month 12, day 11, year
    // 2026, hour 2, minute 3 and second 4, then becomes "2026-12-11 02:03:04".
    if (readNumber(seen, at, 2, month) && expect(seen, at, '/') && readNumber(seen, at, 2, day) &&
        expect(seen, at, '/') && readNumber(seen, at, 4, year) && expect(seen, at, ' ') &&
        readNumber(seen, at, 2, hour) && expect(seen, at, ':') && readNumber(seen, at, 2, minute) &&
        expect(seen, at, ':') && readNumber(seen, at, 2, second) && at == seen.size())
        return formatSortableDateTime({year, month, day, hour, minute, second, 0});
    // "" sorts below every real time, so entries with unreadable times are evicted first.
    return {};
}

int LastSeenList::maxUsers() const {
    // A negative bound fits no table; it counts as the default.
    return d_.settings.MaxUsers < 0 ? BotSettings{}.MaxUsers : d_.settings.MaxUsers;
}

bool LastSeenList::occupied() const {
    std::error_code ec;
    // An error while checking also counts as occupied, so an unknown state is treated as a file
    // that must not be lost.
    return std::filesystem::exists(d_.folder.path(kLastSeenFile), ec) || ec;
}

void LastSeenList::trimTable() {
    // One slot below the bound is left free for the entry about to be added. With MaxUsers 5 and 8
    // entries, keep is 4 and 4 entries are dropped.
    const size_t keep = static_cast<size_t>(std::max(maxUsers() - 1, 0));
    if (maxUsers() == 0 || table_.size() <= keep) return;
    // Oldest first; among equal times the earlier slot goes first.
    std::vector<size_t> byAge(table_.size());
    // Indexes are sorted instead of entries, so the table keeps its name order. Each age is
    // computed once.
    std::iota(byAge.begin(), byAge.end(), size_t{0});
    std::vector<std::string> ages;
    ages.reserve(table_.size());
    for (const LastSeenEntry& e : table_) ages.push_back(lastSeenAge(e.Seen));
    std::stable_sort(byAge.begin(), byAge.end(), [&](size_t a, size_t b) { return ages[a] < ages[b]; });
    std::vector<bool> drop(table_.size(), false);
    // The first size - keep indexes in age order are the oldest ones.
    for (size_t i = 0; i < table_.size() - keep; ++i) drop[byAge[i]] = true;
    std::vector<LastSeenEntry> kept;
    kept.reserve(keep);
    // Survivors are copied in slot order, so the table stays sorted by name for binary search.
    for (size_t i = 0; i < table_.size(); ++i)
        if (!drop[i]) kept.push_back(std::move(table_[i]));
    table_ = std::move(kept);
}

void LastSeenList::LoadLastSeen() {
    // Cleared first so a reload never mixes in the previous table.
    table_.clear();
    if (!d_.settings.LastSeenEnabled) {
        // Nothing was read, so nothing unasked may replace the file.
        loadState_ = LoadState::NotLoaded;
        return;
    }
    const auto bytes = d_.folder.readAll(kLastSeenFile);
    if (!bytes) {
        const bool present = occupied();
        // An unreadable file that exists is Broken, so a later save backs it up and autosaves
        // leave it alone. A missing file is NoFile.
        loadState_ = present ? LoadState::Broken : LoadState::NoFile;
        const FileError e = present ? kPathFileAccess : kFileNotFound;
        d_.console.AddChat(
            "Invalid lastseen file: #" + std::to_string(e.number) + " " + std::string(e.description),
            colors::Orange);
        return;
    }
    LastSeenFileContents contents = readLastSeenContents(*bytes);
    std::vector<LastSeenEntry>& read = contents.entries;
    // Taken before merging, so the loaded count includes duplicate lines.
    const size_t count = read.size();
    // A name listed twice keeps its latest sighting, so every name has one slot to find by halving.
    std::stable_sort(read.begin(), read.end(), lessByName);
    for (LastSeenEntry& e : read) {
        if (!table_.empty() && table_.back().Name == e.Name) {
            if (lastSeenAge(e.Seen) >= lastSeenAge(table_.back().Seen)) table_.back() = std::move(e);
        } else {
            table_.push_back(std::move(e));
        }
    }
    if (contents.unreadLines > 0) {
        // The sightings read stay; the file keeps the rest until a save the owner asks for, which copies
        // it to lastseen.txt.bak first.
        loadState_ = LoadState::Broken;
        d_.console.AddChat("Invalid lastseen file: #" + std::to_string(kTypeMismatch.number) + " " +
                               std::string(kTypeMismatch.description),
                           colors::Orange);
    } else {
        loadState_ = LoadState::Whole;
        d_.console.AddChat("LastSeen file loaded (" + std::to_string(count) + " users)", colors::Silver);
    }
    // Trims only past the bound, which leaves MaxUsers - 1 entries.
    if (maxUsers() > 0 && table_.size() > static_cast<size_t>(maxUsers())) {
        trimTable();
        d_.console.AddChat("LastSeen file trimmed to [" + std::to_string(maxUsers()) + "] users;.",
                           colors::Silver);
    }
}

bool LastSeenList::mayRewriteUnasked() const {
    switch (loadState_) {
        case LoadState::Whole:
            return true;
        case LoadState::NoFile:
            // Re-checked at call time rather than trusting the state from the load.
            return !occupied();  // unless a file has been put in place since
        case LoadState::NotLoaded:
        case LoadState::Broken:
            break;
    }
    return false;
}

bool LastSeenList::SaveLastSeen(bool quiet) {
    const auto fail = [&](FileError e) {
        d_.console.AddChat("Error saving lastseen.txt: " + errorText(e), colors::Orange);
        return false;
    };
    // NotLoaded, NoFile and Broken all copy any existing file first. If a file exists but cannot
    // be read, the save stops rather than overwrite what it cannot back up.
    if (loadState_ != LoadState::Whole) {
        // The file may hold sightings the table lacks; keep a copy before it is replaced.
        if (const auto old = d_.folder.readAll(kLastSeenFile)) {
            if (!d_.folder.replaceFile(kLastSeenBackupFile, *old, /*ownerOnly=*/false))
                return fail(kPathFileAccess);
        } else if (occupied()) {
            return fail(kPathFileAccess);
        }
    }
    if (!d_.folder.replaceFile(kLastSeenFile, writeLastSeenFile(table_), /*ownerOnly=*/false))
        return fail(kPathFileAccess);
    // The file now matches the table, so later autosaves may rewrite it.
    loadState_ = LoadState::Whole;
    if (!quiet)
        d_.console.AddChat("LastSeen file saved (" + std::to_string(table_.size()) + " users)",
                           colors::Silver);
    return true;
}

void LastSeenList::save(const SaveMode& mode) {
    // The return value of SaveLastSeen is dropped here because it has already reported any
    // failure. Explicit saves go ahead even after a broken load, relying on its backup.
    if (!d_.settings.LastSeenEnabled || !mode.covers(StoredFile::LastSeen)) return;
    // The exit save keeps the sightings since the last autosave, like the other lists.
    if (mode.kind != SaveKind::Explicit && !mayRewriteUnasked()) return;
    (void)SaveLastSeen(mode.quiet());
}

void LastSeenList::add(std::string lowerName, std::string seen) {
    const int max = maxUsers();
    // Trims first when the table is over the bound, for example after MaxUsers was lowered.
    if (max > 0 && table_.size() > static_cast<size_t>(max)) trimTable();
    LastSeenEntry entry{std::move(lowerName), std::move(seen)};
    if (max > 0 && table_.size() >= static_cast<size_t>(max)) {
        // Full: the oldest sighting makes room, the first of equals in table order.
        auto oldest = table_.begin();
        std::string oldestAge = lastSeenAge(oldest->Seen);
        for (auto it = table_.begin() + 1; it != table_.end(); ++it) {
            std::string age = lastSeenAge(it->Seen);
            // Strict < keeps the first of several equal oldest entries.
            if (age < oldestAge) {
                oldest = it;
                oldestAge = std::move(age);
            }
        }
        table_.erase(oldest);
    }
    // upper_bound keeps name order. Callers pass a name not yet in the table.
    table_.insert(std::upper_bound(table_.begin(), table_.end(), entry, lessByName), std::move(entry));
}

void LastSeenList::TouchLastSeen(const std::string& name) {
    if (!d_.settings.LastSeenEnabled || name.empty()) return;
    // A name that cannot be one word of one line would not read back as itself.
    if (name.find_first_of(" \r\n") != std::string::npos) return;
    // Users below the required access are not recorded.
    if (d_.users.GetAccess(name) < d_.settings.ReqAccess) return;
    std::string lower = toLower(name);
    std::string now = formatSortableDateTime(d_.clock.localTime());
    const LastSeenEntry probe{lower, {}};
    const auto it = std::lower_bound(table_.begin(), table_.end(), probe, lessByName);
    // Updating in place keeps the order, since the name does not change.
    if (it != table_.end() && it->Name == lower)
        it->Seen = std::move(now);
    else
        add(std::move(lower), std::move(now));
}

std::string LastSeenList::LastSeenReply(std::string_view name) const {
    // Compared without trimming; the table lookup below trims.
    if (!d_.chat.BotName.empty() && toLower(name) == toLower(d_.chat.BotName))
        return "I'm right here you Zint.";
    const std::string_view bare = trim(name);
    // Returns a single blank when only blanks were given.
    if (bare.empty()) return " ";
    const LastSeenEntry probe{toLower(bare), {}};
    const auto it = std::lower_bound(table_.begin(), table_.end(), probe, lessByName);
    if (it != table_.end() && it->Name == probe.Name)
        return "[" + std::string(name) + "] last seen at " + it->Seen;
    return "[" + std::string(name) + "] not found in lastseen list.";
}

}  // namespace quarvel
