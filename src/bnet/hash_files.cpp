/*
 * Finds a product's three hash files in the bot folder, ignoring letter case, and reports which of
 * them are missing for the pre-connect test. HashFilePaths tries each of the product's sub-folders
 * in turn and keeps the best match. checkHashFiles turns that result into the list of reported
 * names the console shows.
 */
#include "bnet/hash_files.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "core/products.h"
#include "keyhash/file_lookup.h"

namespace quarvel {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a filesystem error count as not found instead of throwing; a
// directory with the file's name also counts as not found.
std::optional<fs::path> findRegularFile(const fs::path& path) {
    auto found = keyhash::findPathIgnoringCase(path);
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    return found;
}

// A missing file keeps its usual spelling in paths, so callers still have a path to show.
HashFiles lookIn(const Product& row, const BotFolder& folder, std::string_view sub) {
    HashFiles files;
    files.folder = sub;
    for (std::size_t i = 0; i < 3; ++i) {
        const fs::path spelled = folder.root() / sub / row.files[i];
        const auto found = findRegularFile(spelled);
        files.present[i] = found.has_value();
        files.paths[i] = found.value_or(spelled);
        files.reportedNames[i] = row.reported[i];
    }
    return files;
}

bool folderExists(const BotFolder& folder, std::string_view sub) {
    const auto found = keyhash::findPathIgnoringCase(folder.root() / sub);
    std::error_code ec;
    return found && fs::is_directory(*found, ec);
}

}  // namespace

HashFiles HashFilePaths(std::string_view product, const BotFolder& folder) {
    const Product* row = findProduct(product);
    const bool known = row != nullptr;
    // An unknown product is searched with the first row, but knownProduct stays false, so
    // checkHashFiles reports nothing missing for it.
    if (!row) row = &kProducts[0];

    std::optional<HashFiles> firstExisting;
    for (std::string_view sub : row->folders) {
        if (sub.empty()) continue;
        HashFiles files = lookIn(*row, folder, sub);
        files.knownProduct = known;
        // For Warcraft II: if w2bn holds two files and war2 holds all three, war2 is returned. If
        // neither holds all three, the first folder that exists wins, and with no folder at all
        // w2bn is used.
        if (std::all_of(files.present.begin(), files.present.end(), [](bool p) { return p; })) return files;
        // Only the first existing folder is kept, even if a later existing folder holds more of
        // the files.
        if (!firstExisting && folderExists(folder, sub)) firstExisting = std::move(files);
    }
    if (firstExisting) return *firstExisting;
    HashFiles files = lookIn(*row, folder, row->folders[0]);
    files.knownProduct = known;
    return files;
}

std::string HashFileCheck::joined() const {
    std::string text;
    for (const std::string& name : missing) text += name;
    return text;
}

HashFileCheck checkHashFiles(std::string_view product, const BotFolder& folder) {
    HashFileCheck check;
    const HashFiles files = HashFilePaths(product, folder);
    check.knownProduct = files.knownProduct;
    if (!check.knownProduct) return check;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!files.present[i]) check.missing.push_back(files.reportedNames[i]);
    }
    return check;
}

}  // namespace quarvel
