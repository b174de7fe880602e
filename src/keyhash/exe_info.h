// Version and information text of the first game file, sent in packet 0x51.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::keyhash {

struct ExeInfo {
    std::string text;           // "<name> <MM/DD/YY> <hh:mm:ss> <size>"
    std::uint32_t version = 0;  // 0 when the file has no usable version resource
};

// Only the first bytes of an executable are searched for its version resource.
inline constexpr std::uintmax_t kMaxExeScanSize = std::uintmax_t{64} << 20;

// "<name> <MM/DD/YY> <hh:mm:ss> <size>" with the modification time in UTC; empty when the time cannot
// be converted.
[[nodiscard]] std::string formatExeInfo(std::string_view name, std::int64_t modifiedUnixTime,
                                        std::uintmax_t size);

// The file is looked up ignoring case and named as it is on disk. Empty when it is missing, not a
// regular file or cannot be read; a readable file that is not a PE executable gives version 0.
[[nodiscard]] std::optional<ExeInfo> readExeInfo(const std::filesystem::path& file);

// The flat call of the logon code (platform 1 = IX86 only): returns the bytes the text needs including
// its terminating zero and fills `buffer` only when that fits; 0 on failure. Sets `version` (0 on failure).
[[nodiscard]] std::uint32_t getExeInfo(const std::filesystem::path& file, std::span<char> buffer,
                                       std::uint32_t& version, int platform);

}  // namespace quarvel::keyhash
