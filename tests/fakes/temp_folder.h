// A fresh bot folder under the system's temporary folder, removed again at the end of the test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::test {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    void write(std::string_view relative, std::string_view bytes) const;
    [[nodiscard]] std::optional<std::string> read(std::string_view relative) const;
    [[nodiscard]] bool exists(std::string_view relative) const;

  private:
    std::filesystem::path path_;
};

}  // namespace quarvel::test
