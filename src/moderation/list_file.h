// The stored list files (banlist.txt, safelist.txt, tagbans.txt): one entry a line, 8-bit text.
// Owners edit them with any editor, so CR LF, a bare LF and a lone CR all end a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The non-empty lines, lower-cased, in file order; blanks inside and around a line stay. Any bytes read.
[[nodiscard]] std::vector<std::string> readListFile(std::string_view bytes);

struct ListFileText {
    std::string bytes;
    size_t count = 0;  // entries written
};
// The non-empty entries in list order, each ended by CR LF; a byte-order mark first when the first entry
// begins with one, so that it reads back whole.
[[nodiscard]] ListFileText writeListFile(const std::vector<std::string>& entries);

// Whether a text could be stored as one line of a list file and read back as itself.
[[nodiscard]] bool fitsOneListLine(std::string_view entry);

}  // namespace quarvel
