/*
 * Wraps a root folder with file helpers that report failure as false or nullopt instead of
 * throwing. Reads use raw descriptors and appends use a stream. A whole-file replacement writes a
 * sibling temporary file, syncs it and renames it over the target. replaceTarget guards both
 * replaceFile and moveOnto: it resolves a link to the file it names and refuses anything that is
 * not a readable regular file, so a rename never lands on content that was never read.
 */
#include "core/bot_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "core/text.h"

namespace quarvel {

namespace fs = std::filesystem;

bool BotFolder::exists(std::string_view relative) const {
    std::error_code ec;
    // The error_code overload turns a missing path or a permission failure into false instead of
    // an exception.
    return fs::is_regular_file(path(relative), ec);
}

// Checks write permission on the root itself, not on any file inside it.
bool BotFolder::isWritable() const { return ::access(root_.c_str(), W_OK) == 0; }

std::optional<std::string> BotFolder::findNoCase(std::string_view folder, std::string_view name) const {
    const fs::path dir = folder.empty() ? root_ : path(folder);
    std::error_code ec;
    // The exact spelling is tried first, so the directory scan runs only when it misses.
    if (fs::is_regular_file(dir / name, ec)) return std::string(name);
    std::optional<std::string> found;
    // The scan stops quietly at the first error and returns whatever it found so far. With "A.txt"
    // and "a.txt" present and "A.TXT" asked for, "A.txt" is kept because it sorts first byte by
    // byte.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (equalsNoCase(candidate, name) && it->is_regular_file(ec)) {
            if (!found || candidate < *found) found = candidate;  // stable choice when several differ by case
        }
    }
    return found;
}

std::optional<std::string> BotFolder::readAll(std::string_view relative) const {
    const int fd = ::open(path(relative).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buf[65536];
    // Reads until read returns 0 at end of file; short reads simply continue the loop.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {  // a folder in the file's place, or a read error: no partial content
            ::close(fd);
            return std::nullopt;
        }
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

bool BotFolder::append(std::string_view relative, std::string_view bytes) const {
    // Append mode creates a missing file and puts every write at the end.
    std::ofstream out(path(relative), std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Flushing before the test makes a failed write show in the stream state.
    return static_cast<bool>(out);
}

std::optional<fs::path> BotFolder::replaceTarget(std::string_view relative) const {
    const fs::path at = path(relative);
    std::error_code ec;
    // symlink_status looks at the link itself. Any error other than not-found leaves the kind
    // unknown, so the replacement is refused.
    const fs::file_status link = fs::symlink_status(at, ec);
    if (ec && link.type() != fs::file_type::not_found) return std::nullopt;
    if (!fs::exists(link)) return at;  // a new file
    fs::path target = at;
    if (fs::is_symlink(link)) {
        target = fs::canonical(at, ec);  // fails for a dangling link and a loop
        if (ec) return std::nullopt;
    }
    if (!fs::is_regular_file(target, ec) || ::access(target.c_str(), R_OK) != 0) return std::nullopt;
    return target;
}

bool BotFolder::replaceFile(std::string_view relative, std::string_view bytes, bool ownerOnly) const {
    std::error_code ec;
    // Failure here is ignored, because opening the temporary file below then fails and returns
    // false.
    fs::create_directories(path(relative).parent_path(), ec);
    const auto target = replaceTarget(relative);
    if (!target) return false;
    // The temporary file sits beside the resolved target, so the rename stays within one
    // filesystem. For "a.ini" linked to "x/b.ini" it is "x/b.ini.tmp".
    const fs::path temp = target->string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
    if (fd < 0) return false;
    if (ownerOnly) ::fchmod(fd, 0600);  // an old temp file may have had wider rights
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Syncing before the rename puts the new contents on disk before they replace the old ones.
    ok = ok && ::fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is always released.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), target->c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool BotFolder::moveOnto(std::string_view from, std::string_view relative) const {
    const auto target = replaceTarget(relative);
    // Only the destination goes through replaceTarget; `from` is renamed as it stands.
    return target && std::rename(path(from).c_str(), target->c_str()) == 0;
}

}  // namespace quarvel
