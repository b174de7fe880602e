// The stored lists: shitlist (banlist.txt), safelist (safelist.txt) and tagbans (tagbans.txt), and the
// auto-ban list that lives only in memory. Entries are lower case; the shitlist, safelist and auto-ban list
// stay sorted by byte value so a lookup halves the list instead of scanning it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot_folder.h"
#include "core/console.h"
#include "moderation/ban_memory.h"

namespace quarvel {

inline constexpr std::string_view kShitlistFile = "banlist.txt";
inline constexpr std::string_view kSafelistFile = "safelist.txt";
inline constexpr std::string_view kTagbansFile = "tagbans.txt";

class StoredLists final : public BanMemory {
  public:
    StoredLists(Console& console, const BotFolder& folder);

    // Loading replaces the list. A shitlist that loads is followed by the tagbans; when banlist.txt cannot
    // be read the tagbans keep what they held.
    void LoadShitlist();
    void LoadSafelist();
    void LoadTagbans();
    // Each writes its file in one step and reports it (no success line when quiet); the shitlist save is
    // followed by the tagbans save. False when the file could not be written.
    bool SaveShitlist(bool quiet);
    bool SaveSafelist(bool quiet);
    bool SaveTagbans(bool quiet);
    // Whether a save nobody asked for (autosave, exit) may rewrite the file: not while the file is there
    // but its last load could not read it.
    [[nodiscard]] bool shitlistMayBeRewritten() const;
    [[nodiscard]] bool safelistMayBeRewritten() const;
    [[nodiscard]] bool tagbansMayBeRewritten() const;

    // None of these saves.
    void AddToShitlist(std::string_view name);
    void AddToSafelist(std::string_view name);
    void AddTagban(std::string_view pattern);
    [[nodiscard]] std::string RemoveFromShitlist(std::string_view name);
    [[nodiscard]] std::string RemoveFromSafelist(std::string_view name);
    [[nodiscard]] std::string RemoveTagban(std::string_view pattern);

    [[nodiscard]] bool IsOnShitlist(std::string_view name) const;
    [[nodiscard]] bool IsOnSafelist(std::string_view name) const override;
    // The first tagban, in list order, that matches `text` (lower-cased here).
    [[nodiscard]] std::optional<std::string> matchingTagban(std::string_view text) const;

    // The list commands' answers, without the command's own prefix.
    [[nodiscard]] std::string ShitlistText() const;
    [[nodiscard]] std::string SafelistText() const;
    [[nodiscard]] std::string TagbansText() const;

    // The auto-ban list. Removal matches the name and the entries cut at their first "@".
    void AddToAutoBanList(std::string_view name) override;
    void RemoveFromAutoBanList(std::string_view name);
    // Back to the three empty positions it starts with.
    void ClearAutoBanList();
    [[nodiscard]] bool IsOnAutoBanList(std::string_view name) const;

    // Positions, empty ones included (for tests and the benchmark).
    [[nodiscard]] const std::vector<std::string>& shitlist() const { return shitlist_; }
    [[nodiscard]] const std::vector<std::string>& safelist() const { return safelist_; }
    [[nodiscard]] const std::vector<std::string>& tagbans() const { return tagbans_; }
    [[nodiscard]] const std::vector<std::string>& autoBanList() const { return autoBans_; }

  private:
    // Whether a file's last load took it in whole; a file that was there but unreadable is kept.
    enum class LoadState { NotLoaded, Whole, NoFile, Broken };
    struct ListFile;
    static const ListFile kShitlistTexts;
    static const ListFile kSafelistTexts;
    static const ListFile kTagbansTexts;

    bool loadList(const ListFile& file, std::vector<std::string>& list, LoadState& state);
    bool saveList(const ListFile& file, const std::vector<std::string>& list, LoadState& state, bool quiet);
    [[nodiscard]] bool mayBeRewritten(const ListFile& file, LoadState state) const;
    [[nodiscard]] bool occupied(const ListFile& file) const;

    Console& console_;
    const BotFolder& folder_;
    std::vector<std::string> shitlist_ = std::vector<std::string>(1);
    std::vector<std::string> safelist_ = std::vector<std::string>(1);
    std::vector<std::string> tagbans_ = std::vector<std::string>(1);
    // Each tagban already escaped for WildcardMatchRaw, at the same position, so a scan copies nothing.
    std::vector<std::string> tagbanPatterns_ = std::vector<std::string>(1);
    static constexpr size_t kAutoBanStartPositions = 3;
    std::vector<std::string> autoBans_ = std::vector<std::string>(kAutoBanStartPositions);
    LoadState shitlistState_ = LoadState::NotLoaded;
    LoadState safelistState_ = LoadState::NotLoaded;
    LoadState tagbansState_ = LoadState::NotLoaded;
    bool tagbansChanged_ = false;  // since they were last loaded
};

}  // namespace quarvel
