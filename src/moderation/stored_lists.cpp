#include "moderation/stored_lists.h"

#include <algorithm>
#include <filesystem>

#include "core/colors.h"
#include "core/file_error.h"
#include "core/text.h"
#include "core/wildcard.h"
#include "moderation/list_file.h"

namespace quarvel {

// The console texts of one list file. The odd blanks ("loaded(", "saved(") are what owners know.
struct StoredLists::ListFile {
    std::string_view name;
    std::string_view backup;
    std::string_view loaded;
    std::string_view saved;
    std::string_view invalid;
    std::string_view unit;
};

namespace {

constexpr size_t kAutoBanLimit = 100;  // positions; beyond it the list is cut back
constexpr size_t kAutoBanKept = 10;
constexpr size_t kEntriesPerTextLine = 4;

std::string errorText(FileError e) {
    return "#" + std::to_string(e.number) + " " + std::string(e.description);
}

// Stores a non-empty entry in a sorted list as "store at the first empty position, or grow by two and
// store at the first new one, then sort" would, without sorting the whole list again.
void insertSorted(std::vector<std::string>& list, std::string entry) {
    if (!list.empty() && list.front().empty()) {
        const auto place = std::lower_bound(list.begin() + 1, list.end(), entry);
        std::move(list.begin() + 1, place, list.begin());
        *(place - 1) = std::move(entry);
        return;
    }
    list.insert(std::lower_bound(list.begin(), list.end(), entry), std::move(entry));
    list.insert(list.begin(), std::string());  // the spare position, which sorts first
}

bool containsSorted(const std::vector<std::string>& list, std::string_view name) {
    if (name.empty()) return false;  // empty positions are no entries
    const std::string lowered = toLower(name);
    return std::binary_search(list.begin(), list.end(), lowered);
}

// Empties the first entry equal to the name; the emptied position moves to the front, where sorting
// again would put it.
bool removeSorted(std::vector<std::string>& list, std::string_view name) {
    if (name.empty()) return false;
    const std::string lowered = toLower(name);
    const auto found = std::lower_bound(list.begin(), list.end(), lowered);
    if (found == list.end() || *found != lowered) return false;
    found->clear();
    std::rotate(list.begin(), found, found + 1);
    return true;
}

// Each "Shitlist: " line is sent as a line of its own.
std::string listText(const std::vector<std::string>& list, std::string_view linePrefix,
                     std::string_view unit) {
    std::string out;
    size_t listed = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].empty()) continue;
        out += list[i];
        if (i + 1 < list.size()) out += ", ";
        if (++listed % kEntriesPerTextLine == 0) {
            out += "\r\n";
            out += linePrefix;
        }
    }
    out += "(" + std::to_string(listed);
    out += unit;
    return out;
}

std::string_view beforeRealm(std::string_view name) { return name.substr(0, name.find('@')); }

}  // namespace

const StoredLists::ListFile StoredLists::kShitlistTexts{
    kShitlistFile,           "banlist.txt.bak",         "Shitlist file loaded(",
    "ShitList file saved (", "Invalid shitlist file: ", " users)"};
const StoredLists::ListFile StoredLists::kSafelistTexts{
    kSafelistFile,          "safelist.txt.bak",        "SafeList file loaded (",
    "SafeList file saved(", "Invalid Safelist file: ", " users)"};
const StoredLists::ListFile StoredLists::kTagbansTexts{
    kTagbansFile,          "tagbans.txt.bak",       "Tagban file loaded (",
    "TagBan file saved (", "Invalid Tagban file: ", " tags)"};

StoredLists::StoredLists(Console& console, const BotFolder& folder) : console_(console), folder_(folder) {}

bool StoredLists::occupied(const ListFile& file) const {
    std::error_code ec;
    return std::filesystem::exists(folder_.path(file.name), ec) || ec;
}

bool StoredLists::loadList(const ListFile& file, std::vector<std::string>& list, LoadState& state) {
    list.assign(1, std::string());
    const auto bytes = folder_.readAll(file.name);
    if (!bytes) {
        const bool present = occupied(file);
        state = present ? LoadState::Broken : LoadState::NoFile;
        console_.AddChat(std::string(file.invalid) + errorText(present ? kPathFileAccess : kFileNotFound),
                         colors::Orange);
        return false;
    }
    list = readListFile(*bytes);
    const size_t count = list.size();
    list.emplace_back();  // the spare position
    state = LoadState::Whole;
    console_.AddChat(std::string(file.loaded) + std::to_string(count) + std::string(file.unit),
                     colors::Silver);
    return true;
}

bool StoredLists::saveList(const ListFile& file, const std::vector<std::string>& list, LoadState& state,
                           bool quiet) {
    const auto fail = [&](FileError e) {
        console_.AddChat("Error saving " + std::string(file.name) + ": " + std::string(e.description) + " #" +
                             std::to_string(e.number),
                         colors::Orange);
        return false;
    };
    if (state != LoadState::Whole) {
        // The file may hold entries the list lacks; keep a copy before it is replaced.
        if (const auto old = folder_.readAll(file.name)) {
            if (!folder_.replaceFile(file.backup, *old, /*ownerOnly=*/false)) return fail(kPathFileAccess);
        } else if (occupied(file)) {
            return fail(kPathFileAccess);
        }
    }
    const ListFileText text = writeListFile(list);
    if (!folder_.replaceFile(file.name, text.bytes, /*ownerOnly=*/false)) return fail(kPathFileAccess);
    // The file now holds exactly the list, so later saves may rewrite it.
    state = LoadState::Whole;
    if (!quiet)
        console_.AddChat(std::string(file.saved) + std::to_string(text.count) + std::string(file.unit),
                         colors::Silver);
    return true;
}

bool StoredLists::mayBeRewritten(const ListFile& file, LoadState state) const {
    switch (state) {
        case LoadState::Whole:
            return true;
        case LoadState::NoFile:
            // Nothing was there to lose, unless a file has been put in place since.
            return !occupied(file);
        case LoadState::NotLoaded:
        case LoadState::Broken:
            break;
    }
    return false;
}

void StoredLists::LoadShitlist() {
    if (!loadList(kShitlistTexts, shitlist_, shitlistState_)) return;
    std::sort(shitlist_.begin(), shitlist_.end());
    LoadTagbans();
}

void StoredLists::LoadSafelist() {
    if (loadList(kSafelistTexts, safelist_, safelistState_)) std::sort(safelist_.begin(), safelist_.end());
}

void StoredLists::LoadTagbans() {
    loadList(kTagbansTexts, tagbans_, tagbansState_);
    tagbansChanged_ = false;
    tagbanPatterns_.clear();
    tagbanPatterns_.reserve(tagbans_.size());
    for (const std::string& t : tagbans_) tagbanPatterns_.push_back(EscapeWildcardText(t));
}

bool StoredLists::SaveShitlist(bool quiet) {
    const bool shitlistSaved = saveList(kShitlistTexts, shitlist_, shitlistState_, quiet);
    // Tagbans that were never read (banlist.txt could not be) and not changed since have nothing to write:
    // rewriting tagbans.txt from the empty list would only hide the owner's file behind its backup.
    if (!tagbansMayBeRewritten() && !tagbansChanged_) return shitlistSaved;
    const bool tagbansSaved = SaveTagbans(quiet);
    return shitlistSaved && tagbansSaved;
}

bool StoredLists::SaveSafelist(bool quiet) {
    return saveList(kSafelistTexts, safelist_, safelistState_, quiet);
}

bool StoredLists::SaveTagbans(bool quiet) { return saveList(kTagbansTexts, tagbans_, tagbansState_, quiet); }

bool StoredLists::shitlistMayBeRewritten() const { return mayBeRewritten(kShitlistTexts, shitlistState_); }
bool StoredLists::safelistMayBeRewritten() const { return mayBeRewritten(kSafelistTexts, safelistState_); }
bool StoredLists::tagbansMayBeRewritten() const { return mayBeRewritten(kTagbansTexts, tagbansState_); }

void StoredLists::AddToShitlist(std::string_view name) {
    if (!fitsOneListLine(name) || IsOnShitlist(name)) return;
    insertSorted(shitlist_, toLower(name));
}

void StoredLists::AddToSafelist(std::string_view name) {
    if (!fitsOneListLine(name) || IsOnSafelist(name)) return;
    insertSorted(safelist_, toLower(name));
}

void StoredLists::AddTagban(std::string_view pattern) {
    if (!fitsOneListLine(pattern)) return;
    tagbansChanged_ = true;
    std::string lowered = toLower(pattern);
    std::string escaped = EscapeWildcardText(lowered);
    const auto empty = std::find(tagbans_.begin(), tagbans_.end(), std::string_view());
    if (empty == tagbans_.end()) {
        tagbans_.push_back(std::move(lowered));
        tagbanPatterns_.push_back(std::move(escaped));
        return;
    }
    tagbanPatterns_[static_cast<size_t>(empty - tagbans_.begin())] = std::move(escaped);
    *empty = std::move(lowered);
}

std::string StoredLists::RemoveFromShitlist(std::string_view name) {
    const bool removed = removeSorted(shitlist_, name);
    return "User [" + std::string(name) + (removed ? "] removed" : "] not found");
}

std::string StoredLists::RemoveFromSafelist(std::string_view name) {
    const bool removed = removeSorted(safelist_, name);
    return "User [" + std::string(name) + (removed ? "] removed" : "] not found");
}

std::string StoredLists::RemoveTagban(std::string_view pattern) {
    const auto found = std::find_if(tagbans_.begin(), tagbans_.end(), [&](const std::string& t) {
        return !t.empty() && equalsNoCase(t, pattern);
    });
    if (found == tagbans_.end()) return "Tag [" + std::string(pattern) + "] not found";
    found->clear();
    tagbansChanged_ = true;
    tagbanPatterns_[static_cast<size_t>(found - tagbans_.begin())].clear();
    return "Tag [" + std::string(pattern) + "] removed";
}

bool StoredLists::IsOnShitlist(std::string_view name) const { return containsSorted(shitlist_, name); }

bool StoredLists::IsOnSafelist(std::string_view name) const { return containsSorted(safelist_, name); }

std::optional<std::string> StoredLists::matchingTagban(std::string_view text) const {
    const std::string escaped = EscapeWildcardText(toLower(text));
    for (size_t i = 0; i < tagbans_.size(); ++i)
        if (!tagbans_[i].empty() && WildcardMatchEscaped(tagbanPatterns_[i], escaped)) return tagbans_[i];
    return std::nullopt;
}

std::string StoredLists::ShitlistText() const { return listText(shitlist_, "Shitlist: ", " users)"); }
std::string StoredLists::SafelistText() const { return listText(safelist_, "Safelist: ", " users)"); }
std::string StoredLists::TagbansText() const { return listText(tagbans_, "Tagbans: ", " tags)"); }

void StoredLists::AddToAutoBanList(std::string_view name) {
    // Only users banned while the bot watched land here; a long session's list is cut back, not grown.
    if (autoBans_.size() > kAutoBanLimit) autoBans_.resize(kAutoBanKept);
    if (name.empty() || containsSorted(autoBans_, name)) return;
    insertSorted(autoBans_, toLower(name));
}

void StoredLists::RemoveFromAutoBanList(std::string_view name) {
    const std::string lowered = toLower(name);
    const std::string_view account = beforeRealm(lowered);
    bool removed = false;
    for (std::string& entry : autoBans_) {
        if (!entry.empty() && beforeRealm(entry) == account) {
            entry.clear();
            removed = true;
        }
    }
    // The emptied positions go first and the others keep their order, as sorting again would give.
    if (removed)
        std::stable_partition(autoBans_.begin(), autoBans_.end(),
                              [](const std::string& e) { return e.empty(); });
}

void StoredLists::ClearAutoBanList() { autoBans_.assign(kAutoBanStartPositions, std::string()); }

bool StoredLists::IsOnAutoBanList(std::string_view name) const { return containsSorted(autoBans_, name); }

}  // namespace quarvel
