#include "users/mail_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/colors.h"
#include "core/file_error.h"
#include "core/stored_text.h"
#include "core/text.h"
#include "core/time_format.h"

namespace quarvel {
namespace {

// A file holds at most the header and 32766 messages; nothing past that is ever read.
constexpr size_t kMaxMailBytes = static_cast<size_t>(kMailLastRecord) * kMailRecordSize;

class MailFd {
  public:
    MailFd(const std::filesystem::path& path, int flags)
        : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
    ~MailFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    MailFd(const MailFd&) = delete;
    MailFd& operator=(const MailFd&) = delete;

    [[nodiscard]] bool ok() const { return fd_ >= 0; }
    // The file's size, up to the largest mail box; nullopt when it is no regular file (a folder in its
    // place).
    [[nodiscard]] std::optional<size_t> boxSize() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return std::min(static_cast<size_t>(st.st_size), kMaxMailBytes);
    }
    // The file's bytes up to the largest mail box, or its first `limit` bytes; nullopt on a read error.
    [[nodiscard]] std::optional<std::string> readBox(size_t limit = kMaxMailBytes) const {
        const std::optional<size_t> size = boxSize();
        if (!size) return std::nullopt;
        std::string bytes(std::min(*size, limit), '\0');
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) break;  // shrank meanwhile
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
        return bytes;
    }
    [[nodiscard]] bool writeAt(std::string_view bytes, size_t offset) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // On the disk before the next step is written, so the steps land in order.
    [[nodiscard]] bool sync() const { return ::fdatasync(fd_) == 0; }

  private:
    int fd_;
};

std::string mailTime(const LocalTime& t) {
    char date[8];
    snprintf(date, sizeof date, "%02d-%02d", t.month % 100, t.day % 100);
    return std::string(date) + " " + formatTime(t) + " ";
}

std::string readError(FileError e) {
    return "!!Error in Mail Read!! #" + std::to_string(e.number) + " " + std::string(e.description);
}

}  // namespace

void MailStore::countUnread(std::string_view bytes) {
    unread_.clear();
    const size_t count = mailCount(bytes);
    for (size_t i = 0; i < count; ++i) {
        const MailRecord r = decodeMailRecord(mailRecordBytes(bytes, i));
        if (!r.read) ++unread_[mailNameKey(r.To)];
    }
}

void MailStore::load() {
    const MailFd file(folder_.path(kMailFile), O_RDONLY);
    const int openError = file.ok() ? 0 : errno;
    const auto bytes = file.ok() ? file.readBox() : std::nullopt;
    countUnread(bytes.value_or(std::string()));
    // No box yet is normal; one that is there but cannot be read, or is not a mail box, is said once.
    if (!bytes) {
        if (openError != ENOENT) console_.AddChat(readError(kPathFileAccess), colors::Orange);
    } else if (const auto fault = mailBoxFault(*bytes)) {
        console_.AddChat(readError(*fault), colors::Orange);
    }
}

void MailStore::reportSaveFailure(std::string_view description, int number) {
    console_.AddChat("Error saving mail.dat: " + std::string(description) + " #" + std::to_string(number),
                     colors::Orange);
}

bool MailStore::SendMail(std::string_view to, std::string_view from, std::string_view message) {
    return SendMails({std::string(to)}, from, message);
}

bool MailStore::SendMails(const std::vector<std::string>& recipients, std::string_view from,
                          std::string_view message) {
    if (recipients.empty()) return true;
    const MailFd file(folder_.path(kMailFile), O_RDWR | O_CREAT);
    // A send needs the header and the size of the box, not the messages in it.
    const auto size = file.ok() ? file.boxSize() : std::nullopt;
    const auto head = size ? file.readBox(kMailRecordSize) : std::nullopt;
    if (!head) {
        reportSaveFailure(kPathFileAccess.description, kPathFileAccess.number);
        return false;
    }
    // The next record goes after the last whole one the header counts; a record beyond it (a send cut
    // short) is overwritten, and a header claiming more than the file holds is corrected.
    const size_t last = mailCount(*head, *size) + 1;
    if (last + recipients.size() > static_cast<size_t>(kMailLastRecord) || mailHeaderDamaged(*head, *size)) {
        reportSaveFailure(kOverflow.description, kOverflow.number);
        return false;
    }
    const std::string time = mailTime(clock_.localTime());
    std::string records;
    records.reserve(recipients.size() * kMailRecordSize);
    for (const std::string& to : recipients) records += encodeMailRecord(to, from, time, message);
    // The records first, then the header that counts them: cut short anywhere, the file still reads as the
    // messages before.
    const auto header = static_cast<int16_t>(last + recipients.size());
    const bool written = (*size >= kMailRecordSize || file.writeAt(encodeMailHeader(1), 0)) &&
                         file.writeAt(records, last * kMailRecordSize) && file.sync() &&
                         file.writeAt(encodeInt16(header), 0) && file.sync();
    if (!written) {
        reportSaveFailure(kPathFileAccess.description, kPathFileAccess.number);
        return false;
    }
    for (size_t i = 0; i < recipients.size(); ++i)
        ++unread_[mailNameKey(decodeMailRecord(std::string_view(records).substr(i * kMailRecordSize)).To)];
    return true;
}

int MailStore::CountUnreadMail(const std::string& lowerName) {
    const auto it = unread_.find(lowerName);
    return it == unread_.end() ? 0 : it->second;
}

std::string MailStore::ReadInbox(std::string_view recipient) {
    const std::string who = mailNameKey(recipient);
    std::string fresh, old;
    int freshCount = 0, oldCount = 0;
    const MailFd file(folder_.path(kMailFile), O_RDWR);
    std::optional<std::string> bytes;
    if (file.ok()) {
        bytes = file.readBox();
        if (!bytes) console_.AddChat(readError(kPathFileAccess), colors::Orange);
    } else if (errno != ENOENT) {
        console_.AddChat(readError(kPathFileAccess), colors::Orange);
    }
    const std::string_view box = bytes ? std::string_view(*bytes) : std::string_view();
    const size_t count = mailCount(box);
    int marked = 0;
    for (size_t i = 0; i < count; ++i) {
        const MailRecord r = decodeMailRecord(mailRecordBytes(box, i));
        if (mailNameKey(r.To) != who) continue;
        // A message stored before line breaks were refused may hold one: it still reads as one line.
        const std::string line =
            "\r\nFrom: " + asOneLine(r.From) + " Time: [" + r.Time + "] " + asOneLine(r.Message);
        if (r.read) {
            old += line;
            ++oldCount;
            continue;
        }
        fresh += line;
        ++freshCount;
        if (file.writeAt(encodeInt16(-1), (i + 1) * kMailRecordSize + kMailReadOffset))
            ++marked;
        else
            console_.AddChat(readError(kPathFileAccess), colors::Orange);
    }
    if (marked > 0) {
        const auto it = unread_.find(who);
        if (it != unread_.end() && (it->second -= marked) <= 0) unread_.erase(it);
    }
    if (freshCount > 0) return "You have " + std::to_string(freshCount) + " new(unread) messages." + fresh;
    if (oldCount > 0)
        return "You have " + std::to_string(oldCount) +
               " read messages.  You can clear these by using !clearmsgs" + old;
    return "No Messages.";
}

std::optional<std::string> MailStore::ClearReadMail(std::string_view recipient) {
    const std::string who = mailNameKey(recipient);
    const auto fail = [&] {
        reportSaveFailure(kPathFileAccess.description, kPathFileAccess.number);
        return std::nullopt;
    };
    // A work file left by a clear that was cut short is stale: mail.dat was never replaced by it.
    if (::unlink(folder_.path(kMailWorkFile).c_str()) != 0 && errno != ENOENT) return fail();
    std::string bytes;
    {
        const MailFd file(folder_.path(kMailFile), O_RDONLY);
        if (!file.ok()) {
            if (errno != ENOENT) return fail();
        } else if (auto read = file.readBox()) {
            bytes = std::move(*read);
        } else {
            return fail();
        }
    }
    if (mailHeaderDamaged(bytes)) {
        reportSaveFailure(kOverflow.description, kOverflow.number);
        return std::nullopt;
    }
    const size_t count = mailCount(bytes);
    std::string kept;
    int dropped = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view record = mailRecordBytes(bytes, i);
        const MailRecord r = decodeMailRecord(record);
        if (r.read && mailNameKey(r.To) == who)
            ++dropped;
        else
            kept += record;
    }
    if (!bytes.empty()) {
        const std::string rewritten =
            encodeMailHeader(static_cast<int>(kept.size() / kMailRecordSize) + 1) + kept;
        if (!folder_.replaceFile(kMailWorkFile, rewritten, /*ownerOnly=*/false)) return fail();
        if (!folder_.moveOnto(kMailWorkFile, kMailFile)) return fail();
        countUnread(rewritten);
    }
    return "Cleared *" + std::to_string(dropped) + "* read messages.";
}

}  // namespace quarvel
