// The bot folder: every file the bot keeps lives here. Paths given to it are relative and use "/".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

class BotFolder {
  public:
    explicit BotFolder(std::filesystem::path root) : root_(std::move(root)) {}

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    [[nodiscard]] std::filesystem::path path(std::string_view relative) const { return root_ / relative; }

    [[nodiscard]] bool exists(std::string_view relative) const;
    [[nodiscard]] bool isWritable() const;
    // Finds a file of `folder` whose name equals `name` without regard to case; the exact name wins.
    [[nodiscard]] std::optional<std::string> findNoCase(std::string_view folder, std::string_view name) const;

    // Reads a whole file; nullopt when it cannot be read.
    [[nodiscard]] std::optional<std::string> readAll(std::string_view relative) const;
    // Appends bytes; false when the file cannot be opened or written.
    [[nodiscard]] bool append(std::string_view relative, std::string_view bytes) const;
    // Replaces a file in one step: a temporary file is written, flushed and renamed over the old one,
    // so a crash leaves either the old or the new file. `ownerOnly` files are readable by the owner alone.
    // A link is written through: the temporary file goes beside the file it names and replaces that one.
    // Refused (false, nothing written) where `replaceTarget` finds nothing that may be replaced.
    [[nodiscard]] bool replaceFile(std::string_view relative, std::string_view bytes, bool ownerOnly) const;
    // Renames the finished file `from` of the folder onto `relative`, through a link like `replaceFile`.
    [[nodiscard]] bool moveOnto(std::string_view from, std::string_view relative) const;
    // The file a replacement of `relative` lands on: the path itself, or for a link the file it leads to.
    // nullopt for a link that leads nowhere (dangling, a loop) and for something there that could not
    // have been read (a folder, a file without read permission): what it holds was never loaded, so
    // writing over it would lose it.
    [[nodiscard]] std::optional<std::filesystem::path> replaceTarget(std::string_view relative) const;

  private:
    std::filesystem::path root_;
};

}  // namespace quarvel
