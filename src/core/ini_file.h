// Ini files read and written the way the Windows private-profile functions treat them: sections and keys
// match without regard to case, values are trimmed, one pair of enclosing quotes is removed, at most 254
// characters of a value are used, and lines the bot does not know are kept as they stand. The cut applies
// only to what the program uses: a save never cuts what it did not change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot_folder.h"

namespace quarvel {

class IniDocument {
  public:
    static constexpr size_t kMaxValue = 254;

    [[nodiscard]] static IniDocument parse(std::string_view bytes);
    // What a value reads back as, the text after "=" on its line or a value about to be written: a line
    // break the writer would make a blank is one, blanks and tabs around it go, and one pair of enclosing
    // quotes is removed. The reader takes every value through this, and so does whoever must judge a value
    // as it will be read.
    [[nodiscard]] static std::string valueAsRead(std::string_view text);
    // nullopt when the key is missing; the value otherwise (possibly empty), cut to kMaxValue as the
    // program uses it.
    [[nodiscard]] std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // The same value without the cut: what the line holds.
    [[nodiscard]] std::optional<std::string> getWhole(std::string_view section, std::string_view key) const;
    // Replaces the key's line, or adds the key at the end of its section, or adds the section at the end.
    void set(std::string_view section, std::string_view key, std::string_view value);
    // CR LF line ends, one after the last line.
    [[nodiscard]] std::string serialize() const;

  private:
    struct Range {
        size_t header;  // index of the section line
        size_t end;     // one past its last line
    };
    [[nodiscard]] std::optional<Range> findSection(std::string_view section) const;
    [[nodiscard]] std::optional<size_t> findKey(const Range& r, std::string_view key) const;

    std::vector<std::string> lines_;
};

// Reads and writes keys of a file relative to the bot folder ("profiles\x.ini" and "profiles/x.ini" alike).
class IniFiles {
  public:
    explicit IniFiles(const BotFolder& folder) : folder_(folder) {}

    // Empty when the file does not exist or the key is missing or empty.
    [[nodiscard]] std::string ReadIniValue(std::string_view section, std::string_view key,
                                           std::string_view file) const;
    // Creates file, section or key as needed. Nothing is reported; the result says whether it was written.
    bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                       std::string_view file) const;

    // Whole-document access, for savers that write many keys in one go.
    [[nodiscard]] std::optional<IniDocument> load(std::string_view file) const;
    // The document to change: empty for a new file, nullopt when the file exists but cannot be read
    // (writing then would wipe the keys we could not see).
    [[nodiscard]] std::optional<IniDocument> loadForUpdate(std::string_view file) const;
    // Settings and profiles hold passwords and keys: they are written readable by the owner only.
    bool save(std::string_view file, const IniDocument& doc) const;

    [[nodiscard]] static std::string normalise(std::string_view file);

  private:
    const BotFolder& folder_;
};

}  // namespace quarvel
