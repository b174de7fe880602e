// libFuzzer target: arbitrary list file contents. Every entry read fits one line and is lower case, and
// what is written back reads again as the same entries in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text.h"
#include "moderation/list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarvel;
    const auto entries = readListFile(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& e : entries)
        if (!fitsOneListLine(e) || toLower(e) != e) std::abort();
    const ListFileText text = writeListFile(entries);
    if (text.count != entries.size() || readListFile(text.bytes) != entries) std::abort();
    return 0;
}
