#include "keyhash/version_check.h"

#include <gtest/gtest.h>

#include "keyhash/checksum_formula.h"
#include "keyhash/file_lookup.h"
#include "test_util.h"
#include "vectors.h"

namespace quarvel::keyhash {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeGameFiles;

constexpr const char* kFormula = "A=3845581634 B=880823580 C=1363937103 4 A=A-S B=B-C C=C-A A=A-B";

TEST(ArchiveName, BothClassicFormsAndNothingElse) {
    for (const auto& v : vectors::kArchiveNames) {
        SCOPED_TRACE(v.name);
        const MpqArchive archive = extractMPQNumber(v.name);
        EXPECT_EQ(archive.number, v.number);
        EXPECT_EQ(archive.kind == ArchiveKind::Unsupported, v.number < 0);
    }
    EXPECT_EQ(extractMPQNumber("IX86ver3.mpq").kind, ArchiveKind::Ix86Ver);
    EXPECT_EQ(extractMPQNumber("ver-IX86-3.mpq").kind, ArchiveKind::VerIx86);
    for (const char* odd :
         {"", "IX86ver.mpq", "IX86ver12.mpq", "IX86ver1.mpq.bak", "xIX86ver1.mpq", "ver-IX86-/.mpq"}) {
        SCOPED_TRACE(odd);
        EXPECT_EQ(extractMPQNumber(odd).kind, ArchiveKind::Unsupported);
    }
}

TEST(ArchiveName, UnsupportedMessageNamesTheArchiveAndBnls) {
    EXPECT_EQ(
        unsupportedArchiveMessage("lockdown-IX86-05.mpq"),
        "[Hash] Unsupported version check \"lockdown-IX86-05.mpq\": this archive needs a BNLS server; turn "
        "on BNLS in the profile.");
    const std::string shown = unsupportedArchiveMessage("a\x01\nb" + std::string(200, 'x'));
    EXPECT_EQ(shown.find_first_of("\x01\n"), std::string::npos);
    EXPECT_NE(shown.find("a??b" + std::string(60, 'x') + "...\""), std::string::npos);
    EXPECT_LT(shown.size(), 200u);
}

TEST(ChecksumFormula, ParsesAnyInitialOrderAndRepeatedOperands) {
    const auto f = parseChecksumFormula("B=2 C=3 A=1 4 A=A^S B=B^B C=C^C A=A*S B=C/A");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->initial, (std::array<std::uint32_t, 3>{1, 2, 3}));
    ASSERT_EQ(f->operations.size(), 5u);
    EXPECT_EQ(f->operations[1].left, RegB);
    EXPECT_EQ(f->operations[1].right, RegB);
    EXPECT_EQ(f->operations[3].op, Operator::Mul);
    EXPECT_EQ(f->operations[4].op, Operator::Div);
    EXPECT_TRUE(parseChecksumFormula("A=4294967295 B=0 C=0 4 A=A+S"));
}

TEST(ChecksumFormula, RejectsMalformedFormulas) {
    const char* cases[] = {
        "",
        "A=1 B=2 4 A=A-S",               // C has no initial value
        "A=1 A=5 B=2 C=3 4 A=A-S",       // A given twice
        "A=1 B=2 C=3 4",                 // no operation
        "A=4294967296 B=2 C=3 4 A=A-S",  // does not fit in 32 bits
        "A=99999999999999999999 B=2 C=3 4 A=A-S",
        "A=1 B=2 C=3 4 S=A-S",  // S is read-only
        "A=1 B=2 C=3 4 A=A%S",
        "A=1 B=2 C=3 4 A=D-S",
        "A=1 B=2 C=3 4 A=A-SS",
        "A=1 B=2 C=3 4 A=A-",
        "A=1 B=2 C=3 4 A-A-S",
        "A=-1 B=2 C=3 4 A=A-S",
        "A=1 B=2 C=3 4 A=A-S junk",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(parseChecksumFormula(c));
    }
    std::string many = "A=1 B=2 C=3 99";
    for (std::size_t i = 0; i <= kMaxFormulaOperations; ++i) many += " A=A+S";
    EXPECT_FALSE(parseChecksumFormula(many));
}

TEST(VersionCheck, KnownChecksums) {
    TempDir dir;
    const auto f = writeGameFiles(dir, 'F');
    const auto g = writeGameFiles(dir, 'G');
    for (const auto& v : vectors::kRevisions) {
        SCOPED_TRACE(std::string(v.archive) + " " + v.formula);
        const auto& files = v.files == 'F' ? f : g;
        std::uint32_t checksum = 0xDEADBEEF;
        EXPECT_GT(
            checkRevisionFlat(v.formula, files[0], files[1], files[2], extractMPQNumber(v.archive), checksum),
            0);
        EXPECT_EQ(checksum, v.checksum);
    }
}

TEST(VersionCheck, OperationsOutsideTheUsualShapeGiveTheSameAnswer) {
    // The same arithmetic as the ver-IX86-0 vector, written so it cannot take the compiled fast path.
    TempDir dir;
    const auto f = writeGameFiles(dir, 'F');
    const auto result = checkRevision("C=218673704 A=2521522835 B=3428392135 4 A=S^A B=B-C C=A+C A=A-B", f,
                                      extractMPQNumber("ver-IX86-0.mpq"));
    EXPECT_EQ(result.error, VersionCheckError::None);
    EXPECT_EQ(result.checksum, 0xEDCDFFDFu);
}

TEST(VersionCheck, FailuresNeverGiveAChecksum) {
    TempDir dir;
    const auto f = writeGameFiles(dir, 'F');
    const auto ver1 = extractMPQNumber("ver-IX86-1.mpq");
    struct Case {
        const char* name;
        std::string formula;
        std::array<fs::path, 3> files;
        MpqArchive archive;
        VersionCheckError error;
        int failedFile;
    };
    const Case cases[] = {
        {"lockdown archive", kFormula, f, extractMPQNumber("lockdown-IX86-05.mpq"),
         VersionCheckError::UnsupportedArchive, 0},
        {"archive number out of range",
         kFormula,
         f,
         {ArchiveKind::VerIx86, 9},
         VersionCheckError::UnsupportedArchive,
         0},
        {"malformed formula", "A=1 B=2", f, ver1, VersionCheckError::MalformedFormula, 0},
        {"division by zero", "A=1 B=0 C=3 4 A=A/B", f, ver1, VersionCheckError::MalformedFormula, 0},
        {"missing second file",
         kFormula,
         {f[0], dir.path() / "nope.dll", f[2]},
         ver1,
         VersionCheckError::FileUnreadable,
         2},
        {"folder instead of a file",
         kFormula,
         {f[0], f[1], dir.path()},
         ver1,
         VersionCheckError::FileUnreadable,
         3},
        {"device instead of a file",
         kFormula,
         {"/dev/zero", f[1], f[2]},
         ver1,
         VersionCheckError::FileUnreadable,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = checkRevision(c.formula, c.files, c.archive);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.failedFile, c.failedFile);
        std::uint32_t checksum = 7;
        EXPECT_EQ(checkRevisionFlat(c.formula, c.files[0], c.files[1], c.files[2], c.archive, checksum), 0);
        EXPECT_EQ(checksum, 7u);
    }
}

TEST(VersionCheck, EmptyFilesHashNothing) {
    TempDir dir;
    const std::vector<std::uint8_t> none;
    const auto e = dir.write("empty", none);
    const auto result = checkRevision("A=1 B=2 C=3 4 A=A-S B=B-C C=C-A A=A-B", std::array{e, e, e},
                                      extractMPQNumber("ver-IX86-0.mpq"));
    EXPECT_EQ(result.error, VersionCheckError::None);
    EXPECT_EQ(result.checksum, 3u);
}

TEST(VersionCheck, FinalPartialBlock) {
    const std::array<std::uint8_t, 3> partial = {1, 2, 3};
    std::array<std::uint8_t, 1024> out{};
    ASSERT_EQ(prepareFinalBlock(ArchiveKind::VerIx86, partial, out), 1024u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0xFF);  // padding counts down from FF ...
    EXPECT_EQ(out[3 + 255], 0x00);
    EXPECT_EQ(out[3 + 256], 0xFF);  // ... and wraps
    EXPECT_EQ(out[1023], static_cast<std::uint8_t>(0xFF - 1020));
    EXPECT_EQ(prepareFinalBlock(ArchiveKind::Ix86Ver, partial, out), 0u);
    EXPECT_EQ(prepareFinalBlock(ArchiveKind::VerIx86, {}, out), 0u);
}

TEST(FileLookup, GameFilesAreFoundIgnoringCase) {
    TempDir dir;
    fs::create_directories(dir.path() / "D2DV");
    const std::vector<std::uint8_t> byte = {1};
    dir.write("D2DV/d2client.dll", byte);
    dir.write("D2DV/Game.exe", byte);
    dir.write("D2DV/game.EXE", byte);

    EXPECT_EQ(findFileIgnoringCase(dir.path() / "D2DV", "D2Client.dll"),
              dir.path() / "D2DV" / "d2client.dll");
    EXPECT_EQ(findFileIgnoringCase(dir.path() / "D2DV", "game.exe"), dir.path() / "D2DV" / "Game.exe");
    EXPECT_EQ(findFileIgnoringCase(dir.path() / "D2DV", "game.EXE"), dir.path() / "D2DV" / "game.EXE");
    EXPECT_FALSE(findFileIgnoringCase(dir.path() / "D2DV", "bnclient.dll"));
    EXPECT_FALSE(findFileIgnoringCase(dir.path() / "missing", "game.exe"));
    EXPECT_EQ(findPathIgnoringCase(dir.path() / "d2dv" / "D2CLIENT.DLL"),
              dir.path() / "D2DV" / "d2client.dll");
    EXPECT_FALSE(findPathIgnoringCase(dir.path() / "d2dv" / "nothing" / "D2CLIENT.DLL"));

    // The version check itself looks its files up the same way.
    TempDir games;
    const auto f = writeGameFiles(games, 'F');
    fs::rename(f[2], games.path() / "f3");
    const auto result = checkRevision(kFormula, f, extractMPQNumber("ver-IX86-1.mpq"));
    EXPECT_EQ(result.error, VersionCheckError::None);
    EXPECT_EQ(result.checksum, 0xE3BB827Bu);
}

}  // namespace
}  // namespace quarvel::keyhash
