#include "keyhash/mpq_archive.h"

namespace quarvel::keyhash {
namespace {

bool matchesIgnoringCase(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (pattern[i] != '#' && c != pattern[i]) return false;
        if (pattern[i] == '#' && (c < '0' || c > '7')) return false;
    }
    return true;
}

}  // namespace

MpqArchive extractMPQNumber(std::string_view archiveName) {
    archiveName = archiveName.substr(0, archiveName.find('\0'));
    if (matchesIgnoringCase(archiveName, "IX86VER#.MPQ")) return {ArchiveKind::Ix86Ver, archiveName[7] - '0'};
    if (matchesIgnoringCase(archiveName, "VER-IX86-#.MPQ"))
        return {ArchiveKind::VerIx86, archiveName[9] - '0'};
    return {};
}

std::string unsupportedArchiveMessage(std::string_view archiveName) {
    archiveName = archiveName.substr(0, archiveName.find('\0'));
    constexpr std::size_t kMaxShown = 64;
    std::string shown;
    for (char c : archiveName.substr(0, kMaxShown)) {
        const auto u = static_cast<unsigned char>(c);
        shown.push_back((u < 0x20 || u == 0x7F) ? '?' : c);
    }
    if (archiveName.size() > kMaxShown) shown += "...";
    return "[Hash] Unsupported version check \"" + shown +
           "\": this archive needs a BNLS server; turn on BNLS in the profile.";
}

}  // namespace quarvel::keyhash
