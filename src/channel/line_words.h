// The blank-separated words of a chat line, as views into it; runs of blanks separate like one.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace quarvel {

[[nodiscard]] inline std::vector<std::string_view> lineWords(std::string_view text) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(text.find(' ', start), text.size());
        out.push_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

}  // namespace quarvel
