#include "moderation/list_file.h"

#include <algorithm>

#include "core/text.h"

namespace quarvel {

std::vector<std::string> readListFile(std::string_view file) {
    std::vector<std::string> entries;
    const std::string_view bytes = withoutByteOrderMark(file);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        if (end > start) entries.push_back(toLower(bytes.substr(start, end - start)));
        // CR LF is one line end; the empty "line" a lone CR or LF would leave is skipped anyway.
        start = end + 1;
    }
    return entries;
}

ListFileText writeListFile(const std::vector<std::string>& entries) {
    ListFileText text;
    size_t length = 0;
    for (const std::string& e : entries) length += e.size() + 2;
    // A read drops one byte-order mark at the start of the file, so a first entry that begins with one
    // gets a mark of its own in front of it and reads back whole.
    const auto first =
        std::find_if(entries.begin(), entries.end(), [](const std::string& e) { return !e.empty(); });
    if (first != entries.end() && withoutByteOrderMark(*first).size() != first->size()) {
        length += 3;
        text.bytes = "\xEF\xBB\xBF";
    }
    text.bytes.reserve(length);
    for (const std::string& e : entries) {
        if (e.empty()) continue;
        text.bytes += e;
        text.bytes += "\r\n";
        ++text.count;
    }
    return text;
}

bool fitsOneListLine(std::string_view entry) {
    return !entry.empty() && entry.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace quarvel
