// Hex conversion, temporary folders and the synthetic game files shared by the keyhash tests.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::keyhash::testing {

inline std::vector<std::uint8_t> fromHex(std::string_view hex) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return out;
}

inline std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keyhash-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> generate(std::size_t length,
                                          const std::function<std::uint8_t(std::size_t)>& byte) {
    std::vector<std::uint8_t> out(length);
    for (std::size_t i = 0; i < length; ++i) out[i] = byte(i);
    return out;
}

// The synthetic file sets of the version-check vectors: 'F' has partial final blocks, 'G' has none.
inline std::array<std::filesystem::path, 3> writeGameFiles(const TempDir& dir, char set) {
    const bool f = set == 'F';
    return {
        dir.write(std::string(1, set) + "1",
                  generate(f ? 1500 : 1024, [](std::size_t i) { return i % 251; })),
        dir.write(std::string(1, set) + "2", generate(2048, [](std::size_t i) { return (7 * i + 3) % 256; })),
        dir.write(std::string(1, set) + "3",
                  generate(f ? 1027 : 3072, [](std::size_t i) { return (i ^ 0xA5) & 0xFF; })),
    };
}

}  // namespace quarvel::keyhash::testing
