/*
 * Resolves paths on a case-sensitive file system by matching names ignoring ASCII case.
 * findPathIgnoringCase walks a path's components from its root and resolves each with
 * findFileIgnoringCase. That function tries the exact name first and otherwise scans the folder.
 */
#include "keyhash/file_lookup.h"

#include <string>
#include <system_error>

namespace quarvel::keyhash {
namespace fs = std::filesystem;

namespace {

// Only A to Z are folded; all other bytes, including non-ASCII ones, must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> findFileIgnoringCase(const fs::path& folder, std::string_view name) {
    // Empty, "." and ".." are refused, so a lookup never names the folder itself or its parent.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::error_code ec;
    const fs::path exact = folder / fs::path(std::string(name));
    if (fs::exists(exact, ec)) return exact;

    std::optional<std::string> best;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // When several entries differ only in case, the smallest name in byte order wins:
        // "Game.exe" beats "game.exe" because 'G' < 'g'.
        if (equalsIgnoringCase(entry, name) && (!best || entry < *best)) best = entry;
    }
    if (!best) return std::nullopt;
    return folder / *best;
}

std::optional<fs::path> findPathIgnoringCase(const fs::path& path) {
    std::error_code ec;
    if (path.empty()) return std::nullopt;
    // A path that already exists is returned unchanged, with no folder scanning.
    if (fs::exists(path, ec)) return path;

    fs::path current = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        // ".." is appended as it is and never matched against folder entries.
        if (name == "..") {
            current /= part;
            continue;
        }
        auto found = findFileIgnoringCase(current, name);
        if (!found) return std::nullopt;
        current = std::move(*found);
    }
    return current;
}

}  // namespace quarvel::keyhash
