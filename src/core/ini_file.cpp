/*
 * Keeps an ini file as its raw lines, so a save writes back every line it did not change, and
 * scans those lines on each lookup. IniDocument does the text work: parse splits bytes into lines,
 * findSection and findKey find a section's span and a key inside it, get and set read or rewrite
 * single lines, and serialize joins the lines with CR LF. IniFiles ties documents to the bot
 * folder. It turns backslashes into slashes, loads through readAll and saves owner-only through
 * replaceFile. WriteIniValue loads, sets and saves in one call, and refuses when an existing file
 * cannot be read.
 */
#include "core/ini_file.h"

#include "core/text.h"

namespace quarvel {
namespace {

// A section line is "[name]" after trimming, and text after ']' is ignored: "[ Ops ] x" gives
// "Ops". Without ']' the line is not a section.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

// Keys and values may not carry line breaks: a value with one would smuggle new keys into the file.
std::string oneLine(std::string_view text) {
    std::string out(text);
    // Null bytes become blanks too.
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

}  // namespace

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    // CR LF, a lone LF and a lone CR all end a line, as editors on every system write them.
    size_t start = 0;
    // Each terminator is consumed whole, and a trailing line end adds no empty line: "a\r\nb\n"
    // gives "a" and "b", while "a\n\nb" gives "a", "" and "b".
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        doc.lines_.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++start;
    }
    return doc;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
    // Only the first matching section is used, so a later section of the same name is never read
    // or written by get or set.
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i]);
        if (!name || !equalsNoCase(*name, trim(section))) continue;
        // The span runs up to the next section line or the end of the file.
        size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end])) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::findKey(const Range& r, std::string_view key) const {
    // Lines without '=' are skipped. The first key that matches, trimmed and without regard to
    // case, wins.
    for (size_t i = r.header + 1; i < r.end; ++i) {
        const std::string_view line = lines_[i];
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (equalsNoCase(trim(line.substr(0, eq)), trim(key))) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
    auto value = getWhole(section, key);
    // A 300-character value reads as its first 254 characters.
    if (value && value->size() > kMaxValue) value->resize(kMaxValue);
    return value;
}

std::optional<std::string> IniDocument::getWhole(std::string_view section, std::string_view key) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    const auto at = findKey(*range, key);
    if (!at) return std::nullopt;
    const std::string_view line = lines_[*at];
    // The value is the text after the first '=', so "a=b=c" gives "b=c".
    return valueAsRead(line.substr(line.find('=') + 1));
}

std::string IniDocument::valueAsRead(std::string_view text) {
    std::string oneLine(text);
    for (char& c : oneLine)
        if (c == '\r' || c == '\n') c = ' ';
    std::string_view value = trim(oneLine);
    // Only a pair with matching ends is removed: 'x' gives x, while "x' stays as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    // The key is trimmed, but the value keeps its blanks on disk (only line breaks become blanks),
    // and a read trims them.
    const std::string line = oneLine(trim(key)) + "=" + oneLine(value);
    auto range = findSection(section);
    if (!range) {
        // A missing section is added at the end of the file together with the new line.
        lines_.push_back("[" + oneLine(trim(section)) + "]");
        lines_.push_back(line);
        return;
    }
    if (const auto at = findKey(*range, key)) {
        // An existing key is rewritten in place, so its position in the file is kept.
        lines_[*at] = line;
        return;
    }
    size_t insertAt = range->end;
    while (insertAt > range->header + 1 && trim(lines_[insertAt - 1]).empty()) --insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
}

std::string IniDocument::serialize() const {
    std::string out;
    for (const std::string& l : lines_) {
        out += l;
        // Every line, the last included, is followed by CR LF, so an empty document serializes to
        // an empty string.
        out += "\r\n";
    }
    return out;
}

std::string IniFiles::normalise(std::string_view file) {
    std::string out(file);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::optional<IniDocument> IniFiles::load(std::string_view file) const {
    const auto bytes = folder_.readAll(normalise(file));
    if (!bytes) return std::nullopt;
    return IniDocument::parse(*bytes);
}

std::optional<IniDocument> IniFiles::loadForUpdate(std::string_view file) const {
    // A readable file is returned as loaded. An existing but unreadable one gives nullopt, and
    // only a missing file starts an empty document.
    if (auto doc = load(file)) return doc;
    if (folder_.exists(normalise(file))) return std::nullopt;
    return IniDocument{};
}

bool IniFiles::save(std::string_view file, const IniDocument& doc) const {
    return folder_.replaceFile(normalise(file), doc.serialize(), /*ownerOnly=*/true);
}

std::string IniFiles::ReadIniValue(std::string_view section, std::string_view key,
                                   std::string_view file) const {
    const auto doc = load(file);
    if (!doc) return {};
    return doc->get(section, key).value_or(std::string{});
}

bool IniFiles::WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                             std::string_view file) const {
    auto doc = loadForUpdate(file);
    if (!doc) return false;
    // A failure to load or to save both give false.
    doc->set(section, key, value);
    return save(file, *doc);
}

}  // namespace quarvel
