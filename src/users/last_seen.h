// The last-seen list: when each of a bounded number of users was last seen in the bot's channel, kept in
// lastseen.txt. The chat handlers record sightings, the seen command answers from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/module.h"
#include "core/ports/clock.h"
#include "users/chat_sightings.h"
#include "users/user_access.h"

namespace quarvel {

inline constexpr std::string_view kLastSeenFile = "lastseen.txt";
inline constexpr std::string_view kLastSeenBackupFile = "lastseen.txt.bak";

struct LastSeenEntry {
    std::string Name;  // lower case
    std::string Seen;  // "yyyy-mm-dd hh:mm:ss", or an older file's two words as they were stored
    bool operator==(const LastSeenEntry&) const = default;
};

// lastseen.txt: one line per entry, "name seen-date seen-time". A line gives its first word, lower-cased, as
// the name and the next two words as the time; further words are dropped, shorter lines skipped. CR LF,
// a bare LF and a lone CR all end a line. Any bytes read.
struct LastSeenFileContents {
    std::vector<LastSeenEntry> entries;
    // Lines that hold something but not a name and a time: what they held is not in `entries`.
    size_t unreadLines = 0;
};
[[nodiscard]] LastSeenFileContents readLastSeenContents(std::string_view bytes);
[[nodiscard]] std::vector<LastSeenEntry> readLastSeenFile(std::string_view bytes);
[[nodiscard]] std::string writeLastSeenFile(const std::vector<LastSeenEntry>& entries);

// What the eviction compares: the time as "yyyy-mm-dd hh:mm:ss", an older file's "m/d/yyyy h:mm:ss"
// converted to it, and "" (older than anything) for a text that is neither.
[[nodiscard]] std::string lastSeenAge(std::string_view seen);

class LastSeenList final : public LastSeen, public Module {
  public:
    struct Deps {
        const BotSettings& settings;
        const ChatState& chat;
        const UserAccess& users;
        const Clock& clock;
        Console& console;
        const BotFolder& folder;
    };
    explicit LastSeenList(const Deps& deps) : d_(deps) {}

    // Start-up and "&Reload".
    void load() override { LoadLastSeen(); }
    // Saved only while the list is enabled: the table of a disabled list is empty and would wipe the file.
    void save(const SaveMode& mode) override;

    void LoadLastSeen();
    // Writes lastseen.txt in one step; false, with one error line, when it could not. When the last load
    // did not take in the whole file (it could not be read, or held lines that are no sighting), the old
    // file is first copied to lastseen.txt.bak.
    bool SaveLastSeen(bool quiet = false);
    void TouchLastSeen(const std::string& name) override;
    // The seen command's answer.
    [[nodiscard]] std::string LastSeenReply(std::string_view name) const;

    // Sorted by name.
    [[nodiscard]] const std::vector<LastSeenEntry>& entries() const { return table_; }
    // Whether a save nobody asked for (autosave, exit) may rewrite lastseen.txt.
    [[nodiscard]] bool mayRewriteUnasked() const;

  private:
    [[nodiscard]] int maxUsers() const;
    // Drops the oldest entries until the table holds MaxUsers - 1, leaving room for one more.
    void trimTable();
    void add(std::string lowerName, std::string seen);
    [[nodiscard]] bool occupied() const;

    enum class LoadState { NotLoaded, Whole, NoFile, Broken };

    Deps d_;
    std::vector<LastSeenEntry> table_;
    LoadState loadState_ = LoadState::NotLoaded;
};

}  // namespace quarvel
