// Finding game files without regard to letter case (Linux file names are case-sensitive).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quarvel::keyhash {

// The entry of `folder` whose name equals `name` ignoring ASCII case; an exact match wins, then the
// first match in name order. Empty when there is none or the folder cannot be read.
[[nodiscard]] std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& folder,
                                                                        std::string_view name);

// `path` as it exists on disk, each component matched ignoring case. Empty when any component is missing.
[[nodiscard]] std::optional<std::filesystem::path> findPathIgnoringCase(const std::filesystem::path& path);

}  // namespace quarvel::keyhash
