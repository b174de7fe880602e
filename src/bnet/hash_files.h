// The three local game files of a product that the local version check hashes.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot_folder.h"

namespace quarvel {

struct HashFiles {
    // False for a product without files of its own: the StarCraft row stands in.
    bool knownProduct = false;
    // Sub-folder of the bot folder the files were looked for in, e.g. "star" or "w2bn".
    std::string folder;
    // As found on disk (letter case may differ from the usual names); as usually spelled when missing.
    std::array<std::filesystem::path, 3> paths;
    std::array<bool, 3> present{};
    // The names the pre-connect test reports, each beginning with a blank (" starcraft.exe").
    std::array<std::string, 3> reportedNames;
};

// Files are found without regard to letter case. Warcraft II files are looked for in "w2bn", then "war2":
// the first folder holding all three is used, else the first that exists, else "w2bn".
[[nodiscard]] HashFiles HashFilePaths(std::string_view product, const BotFolder& folder);

struct HashFileCheck {
    bool knownProduct = false;
    std::vector<std::string> missing;  // reported names of the missing files, in test order

    // The missing names joined as the console shows them (each already begins with a blank).
    [[nodiscard]] std::string joined() const;
};

// The pre-connect test: an unknown product has no files to test (knownProduct false, nothing missing).
[[nodiscard]] HashFileCheck checkHashFiles(std::string_view product, const BotFolder& folder);

}  // namespace quarvel
