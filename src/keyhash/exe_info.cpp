/*
 * Builds the information text from a game file's on-disk name, modification time and size, and
 * reads the file's version through peFileVersion. readExeInfo resolves the path with
 * findPathIgnoringCase, reads at most kMaxExeScanSize bytes and formats the text. getExeInfo wraps
 * this in a buffer-size protocol.
 */
#include "keyhash/exe_info.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <vector>

#include "keyhash/file_lookup.h"
#include "keyhash/pe_version.h"

namespace quarvel::keyhash {
namespace fs = std::filesystem;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string formatExeInfo(std::string_view name, std::int64_t modifiedUnixTime, std::uintmax_t size) {
    const auto t = static_cast<std::time_t>(modifiedUnixTime);
    std::tm utc{};
    // The round trip through time_t rejects times that do not fit; a gmtime_r failure also gives
    // empty.
    if (static_cast<std::int64_t>(t) != modifiedUnixTime || !gmtime_r(&t, &utc)) return {};
    // A year before year 0 gives a negative remainder; adding 100 and taking the remainder again
    // brings it into 0 to 99. For example, -5 becomes 95.
    const long long year = (static_cast<long long>(utc.tm_year) + 1900) % 100;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %02d/%02d/%02lld %02d:%02d:%02d %ju", utc.tm_mon + 1, utc.tm_mday,
                  (year + 100) % 100, utc.tm_hour, utc.tm_min, utc.tm_sec, size);
    return std::string(name) + stamp;
}

std::optional<ExeInfo> readExeInfo(const fs::path& requested) {
    const auto path = findPathIgnoringCase(requested);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path->c_str(), "rb"));
    struct stat st {};
    // fstat checks the file actually opened, so an entry that changed after the earlier check is
    // still refused unless it is a regular file.
    if (!file || ::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

    const auto size = static_cast<std::uintmax_t>(st.st_size);
    // Only the first kMaxExeScanSize bytes are read, and a short read is kept as read. The text
    // still reports the full st_size.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(std::min(size, kMaxExeScanSize)));
    const std::size_t got = std::fread(image.data(), 1, image.size(), file.get());
    if (std::ferror(file.get())) return std::nullopt;
    image.resize(got);

    ExeInfo info;
    info.text = formatExeInfo(path->filename().string(), st.st_mtim.tv_sec, size);
    if (info.text.empty()) return std::nullopt;
    info.version = peFileVersion(image);
    return info;
}

std::uint32_t getExeInfo(const fs::path& file, std::span<char> buffer, std::uint32_t& version, int platform) {
    version = 0;
    if (platform != 1) return 0;
    const auto info = readExeInfo(file);
    if (!info) return 0;
    version = info->version;
    // needed counts the terminating zero and is returned even when the buffer is too small. A
    // 30-character text returns 31 and leaves a 30-byte buffer untouched.
    const std::size_t needed = info->text.size() + 1;
    if (needed <= buffer.size()) {
        std::copy(info->text.begin(), info->text.end(), buffer.begin());
        buffer[info->text.size()] = '\0';
    }
    return static_cast<std::uint32_t>(needed);
}

}  // namespace quarvel::keyhash
