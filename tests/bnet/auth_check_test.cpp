#include <gtest/gtest.h>
#include <sys/time.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "auth_check_harness.h"
#include "bnet/hash_files.h"
#include "keyhash/test_util.h"

namespace quarvel::authtest {
namespace {

// --- version byte and BNLS product id ---

TEST(VerByteTest, FirstSourceThatApplies) {
    struct Case {
        const char* name;
        int32_t settingsByte;
        uint32_t bnlsByte;
        bool usebnls;
        const char* product;
        uint32_t expected;
        const char* text;
    };
    const Case cases[] = {
        {"settings override everything", 0xCF, 0x0D, true, "3RAW", 0xCF,
         "[Bot] VerByte loaded from config (0xCF)"},
        {"byte reported by BNLS", 0, 0x0D, true, "3RAW", 0x0D, "[Bot] Using VerByte from BNLS (0xD)"},
        {"BNLS byte unused without BNLS", 0, 0x0D, false, "3RAW", 0x15,
         "[Bot] Using hardcoded VerByte (0x15)"},
        {"StarCraft", 0, 0, true, "RATS", 0xCF, "[Bot] Using hardcoded VerByte (0xCF)"},
        {"Brood War", 0, 0, true, "PXES", 0xCF, "[Bot] Using hardcoded VerByte (0xCF)"},
        {"Warcraft II", 0, 0, true, "NB2W", 0x4F, "[Bot] Using hardcoded VerByte (0x4F)"},
        {"Diablo II", 0, 0, true, "VD2D", 0x0B, "[Bot] Using hardcoded VerByte (0xB)"},
        {"Lord of Destruction", 0, 0, true, "PX2D", 0x0B, "[Bot] Using hardcoded VerByte (0xB)"},
        {"Warcraft III", 0, 0, true, "3RAW", 0x15, "[Bot] Using hardcoded VerByte (0x15)"},
        {"Frozen Throne", 0, 0, true, "PX3W", 0x15, "[Bot] Using hardcoded VerByte (0x15)"},
        {"unknown product", 0, 0, true, "XXXX", 0, "[Bot] Using hardcoded VerByte (0x0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.attempt.verByte = c.settingsByte;
        h.logon.BnlsVerByte = c.bnlsByte;
        h.attempt.useBnls = c.usebnls;
        h.setProduct(c.product);
        EXPECT_EQ(h.auth.GetVerByte(), c.expected);
        EXPECT_EQ(h.lines(), (std::vector<Line>{line(c.text, Yellow)}));
    }
}

TEST(BnlsProductTest, IdsByProduct) {
    const std::pair<const char*, uint32_t> cases[] = {{"RATS", 1}, {"PXES", 2}, {"NB2W", 3}, {"VD2D", 4},
                                                      {"PX2D", 5}, {"3RAW", 7}, {"PX3W", 8}};
    for (const auto& [product, id] : cases) {
        SCOPED_TRACE(product);
        Harness h;
        h.setProduct(product);
        EXPECT_EQ(h.auth.GetBNLSByte(), id);
        EXPECT_TRUE(h.lines().empty());
    }
    Harness h;
    h.setProduct("DRTL");
    EXPECT_EQ(h.auth.GetBNLSByte(), 1u);
    EXPECT_EQ(h.lines(), (std::vector<Line>{line("Invalid product; defaulting to RATS (0x01)", Orange)}));
}

// --- packet 0x51 ---

TEST(SendAuthCheckTest, OneKeyProduct) {
    Harness h;
    h.auth.SendAuthCheck();
    EXPECT_EQ(h.sentBnet(), (std::vector<Bytes>{h.authCheck({keyBlock(kKey13)}, "QV Owner")}));
    EXPECT_TRUE(h.lines().empty());
    EXPECT_TRUE(h.control.calls.empty());
    EXPECT_EQ(h.keys.liveHandles(), 0u);
}

TEST(SendAuthCheckTest, MatchesTheReferencePacket) {
    Harness h;
    h.setProduct("3RAW");
    h.attempt.cdkey = kWar3Key;
    h.attempt.username = "TestOwner";
    h.auth.SendAuthCheck();
    // The reference 0x51 with its owner "TestOwner" replaced by ours.
    const std::string reference = hexBytes(
        "ff5168000403020101001a01c2cee7f201000000000000001a0000000e00000056341200000000006f9180a925e1f111d97f"
        "1a"
        "129541326204bae285776172332e6578652030332f31382f31312032303a30333a35352034373130343000546573744f776e"
        "65"
        "7200");
    const std::string body = reference.substr(4, reference.size() - 4 - 10) + "QV TestOwner" + '\0';
    EXPECT_EQ(h.sentBnet(), (std::vector<Bytes>{bncs(0x51, body)}));
}

TEST(SendAuthCheckTest, ExpansionProductsCarryTwoKeyBlocks) {
    for (const char* product : {"PX3W", "PX2D"}) {
        SCOPED_TRACE(product);
        Harness h;
        h.setProduct(product);
        h.attempt.cdkey = kWar3Key;
        h.attempt.expkey = kExpansionKey;
        h.auth.SendAuthCheck();
        EXPECT_EQ(
            h.sentBnet(),
            (std::vector<Bytes>{h.authCheck({keyBlock(kWar3Key), keyBlock(kExpansionKey)}, "QV Owner")}));
        EXPECT_EQ(h.keys.liveHandles(), 0u);
    }
}

TEST(SendAuthCheckTest, KeyLengthCountsTheKeyNotTheTypedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"0000-00000-0003", kKey13},
        {"2724-7J9B-FCND-PTDJ", kKey16},
        {"2724 7j9b fcnd ptdj", kKey16},
        {"922X-947Y-4EEH-VHJ7-DXFP-W8X4-NF", kWar3Key},
    };
    for (const auto& [typed, key] : cases) {
        SCOPED_TRACE(typed);
        Harness h;
        h.attempt.cdkey = typed;
        h.auth.SendAuthCheck();
        EXPECT_EQ(h.sentBnet(), (std::vector<Bytes>{h.authCheck({keyBlock(key)}, "QV Owner")}));
    }
}

TEST(SendAuthCheckTest, OwnerIsThePrefixAndAtMost13CharactersOfTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "QV ABCDEFGHIJKLM"},
        {"Abcde", "QV Abcde"},
        {"", "QV "},
    };
    for (const auto& [name, owner] : cases) {
        SCOPED_TRACE(name);
        Harness h;
        h.attempt.username = name;
        h.auth.SendAuthCheck();
        EXPECT_EQ(h.sentBnet(), (std::vector<Bytes>{h.authCheck({keyBlock(kKey13)}, owner)}));
    }
}

TEST(SendAuthCheckTest, FailuresSayWhyDisconnectAndLeaveNothingBehind) {
    struct Case {
        const char* name;
        const char* product;
        std::string key1;
        std::string key2;
        const char* message;
        std::size_t exeInfoLength = 0;  // 0: the usual text
    };
    const Case cases[] = {
        {"undecodable key", "RATS", "not a key", "", "Failed to decode the CDKey."},
        {"empty key", "RATS", "", "", "Failed to decode the CDKey."},
        {"invalid key", "RATS", kInvalid13, "", "CDKey is not valid."},
        {"invalid key before the expansion key", "PX3W", kInvalid26, kExpansionKey, "CDKey is not valid."},
        {"undecodable expansion key", "PX3W", kWar3Key, "", "Failed to decode the expansion CDKey."},
        {"invalid expansion key", "PX3W", kWar3Key, kInvalid26, "Expansion CDKey is not valid."},
        {"invalid Diablo II expansion key", "PX2D", kKey16, kInvalid13, "Expansion CDKey is not valid."},
        {"version information too long", "RATS", kKey13, "",
         "The version information is too long to send; disconnecting.", 65500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.setProduct(c.product);
        h.attempt.cdkey = c.key1;
        h.attempt.expkey = c.key2;
        if (c.exeInfoLength) h.logon.ExeInfo.assign(c.exeInfoLength, 'x');
        h.auth.SendAuthCheck();
        EXPECT_EQ(h.lines(), (std::vector<Line>{line(c.message, White)}));
        EXPECT_EQ(h.control.calls, (std::vector<std::string>{"Disconnect"}));
        EXPECT_TRUE(h.bnet.sent().empty());
        EXPECT_EQ(Bytes(h.scripts.pending()), Bytes("half-built"));
        EXPECT_EQ(h.keys.liveHandles(), 0u);
    }
}

// --- local version check ---

// The 'F' file set of the version-check vectors, under the given names.
void writeGameFiles(const test::TempFolder& dir, std::string_view folder,
                    const std::array<std::string, 3>& names) {
    using keyhash::testing::generate;
    const std::vector<uint8_t> contents[3] = {
        generate(1500, [](std::size_t i) { return i % 251; }),
        generate(2048, [](std::size_t i) { return (7 * i + 3) % 256; }),
        generate(1027, [](std::size_t i) { return (i ^ 0xA5) & 0xFF; }),
    };
    for (int i = 0; i < 3; ++i) {
        const std::string relative = std::string(folder) + "/" + names[i];
        dir.write(relative, std::string(contents[i].begin(), contents[i].end()));
        const timeval times[2] = {{vectors::kTinyExeMtime, 0}, {vectors::kTinyExeMtime, 0}};
        ::utimes((dir.path() / relative).c_str(), times);
    }
}

constexpr const char* kFormula = "A=3845581634 B=880823580 C=1363937103 4 A=A-S B=B-C C=C-A A=A-B";
constexpr uint32_t kChecksumF1 = 0xE3BB827B;  // ver-IX86-1 over the 'F' set

TEST(LocalVersionCheckTest, HashesTheFilesAndSends0x51) {
    struct Case {
        const char* name;
        const char* product;
        const char* folder;
        std::array<std::string, 3> files;
        std::vector<Line> lines;
        const char* exeInfo;
    };
    const Line noVersion = line("[Hash] Failed to calculate version hash/ExeInfo; proceeding anyway", Orange);
    const Case cases[] = {
        {"StarCraft",
         "RATS",
         "star",
         {"starcraft.exe", "storm.dll", "battle.snp"},
         {noVersion},
         "starcraft.exe 01/02/03 04:05:06 1500"},
        {"names in another letter case",
         "VD2D",
         "D2DV",
         {"GAME.EXE", "bnclient.dll", "d2client.dll"},
         {noVersion},
         "GAME.EXE 01/02/03 04:05:06 1500"},
        {"Warcraft II in war2",
         "NB2W",
         "war2",
         {"WarCraft II BNE.exe", "storm.dll", "battle.snp"},
         {noVersion},
         "WarCraft II BNE.exe 01/02/03 04:05:06 1500"},
        {"Warcraft II in w2bn",
         "NB2W",
         "w2bn",
         {"WarCraft II BNE.exe", "storm.dll", "battle.snp"},
         {noVersion},
         "WarCraft II BNE.exe 01/02/03 04:05:06 1500"},
        {"unknown product uses the StarCraft files",
         "XXXX",
         "star",
         {"starcraft.exe", "storm.dll", "battle.snp"},
         {line("[Hash] Invalid product specified; defaulting to STAR hash files.", Red), noVersion},
         "starcraft.exe 01/02/03 04:05:06 1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.attempt.useBnls = false;
        h.setProduct(c.product);
        h.logon.MpqFileName = "ver-IX86-1.mpq";
        h.logon.ChecksumFormula = kFormula;
        writeGameFiles(h.con.dir, c.folder, c.files);
        h.auth.startVersionCheck();
        EXPECT_EQ(h.lines(), c.lines);
        EXPECT_EQ(h.logon.ExeChecksum, kChecksumF1);
        EXPECT_EQ(h.logon.ExeVersion, 0u);
        EXPECT_EQ(h.logon.ExeInfo, c.exeInfo);
        EXPECT_EQ(h.sentBnet(), (std::vector<Bytes>{h.authCheck({keyBlock(kKey13)}, "QV Owner")}));
        EXPECT_TRUE(h.bnls.sent().empty());
        EXPECT_TRUE(h.control.calls.empty());
    }
}

TEST(LocalVersionCheckTest, ExecutableVersionAndInformation) {
    Harness h;
    h.attempt.useBnls = false;
    h.logon.MpqFileName = "IX86ver1.mpq";
    h.logon.ChecksumFormula = kFormula;
    writeGameFiles(h.con.dir, "star", {"starcraft.exe", "storm.dll", "battle.snp"});
    const auto tiny = keyhash::testing::fromHex(vectors::kTinyExeHex);
    h.con.dir.write("star/starcraft.exe", std::string(tiny.begin(), tiny.end()));
    const timeval times[2] = {{vectors::kTinyExeMtime, 0}, {vectors::kTinyExeMtime, 0}};
    ::utimes((h.con.dir.path() / "star/starcraft.exe").c_str(), times);

    h.auth.startVersionCheck();
    EXPECT_TRUE(h.lines().empty());
    EXPECT_EQ(h.logon.ExeVersion, vectors::kTinyExeVersion);
    EXPECT_EQ(h.logon.ExeInfo, "starcraft.exe 01/02/03 04:05:06 1024");
    ASSERT_EQ(h.bnet.sent().size(), 1u);
}

TEST(LocalVersionCheckTest, FailuresDisconnectWithoutA0x51) {
    struct Case {
        const char* name;
        const char* archive;
        bool removeStorm;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", "ver-IX86-1.mpq", true,
         "[Hash] Failed to calculate checksum! Check to make sure your hash files are in the subfolder."},
        {"archive only BNLS can answer", "lockdown-IX86-05.mpq", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.attempt.useBnls = false;
        h.logon.MpqFileName = c.archive;
        h.logon.ChecksumFormula = kFormula;
        writeGameFiles(h.con.dir, "star", {"starcraft.exe", "storm.dll", "battle.snp"});
        if (c.removeStorm) std::filesystem::remove(h.con.dir.path() / "star/storm.dll");
        h.auth.startVersionCheck();
        const std::string message = c.message ? c.message : keyhash::unsupportedArchiveMessage(c.archive);
        EXPECT_EQ(h.lines(), (std::vector<Line>{line(message, White)}));
        EXPECT_EQ(h.control.calls, (std::vector<std::string>{"Disconnect"}));
        EXPECT_TRUE(h.bnet.sent().empty());
        EXPECT_EQ(Bytes(h.scripts.pending()), Bytes("half-built"));
    }
}

// --- hash files ---

TEST(HashFilesTest, MissingFilesInTestOrder) {
    struct Case {
        const char* name;
        const char* product;
        std::vector<std::string> present;  // relative paths written
        bool known;
        std::vector<std::string> missing;
        const char* folder;
    };
    const Case cases[] = {
        {"no star folder", "RATS", {}, true, {" starcraft.exe", " storm.dll", " battle.snp"}, "star"},
        {"one file missing", "PXES", {"star/starcraft.exe", "star/battle.snp"}, true, {" storm.dll"}, "star"},
        {"Diablo II names in any case",
         "VD2D",
         {"D2DV/GAME.exe", "D2DV/bnclient.DLL", "D2DV/d2CLIENT.dll"},
         true,
         {},
         "d2dv"},
        {"Lord of Destruction reports D2client.dll",
         "PX2D",
         {"d2xp/Game.exe", "d2xp/Bnclient.dll"},
         true,
         {" D2client.dll"},
         "d2xp"},
        {"Warcraft III", "PX3W", {"war3/war3.exe", "war3/storm.dll", "war3/game.dll"}, true, {}, "war3"},
        {"Warcraft II nowhere",
         "NB2W",
         {},
         true,
         {" WarCraft II BNE.exe", " storm.dll", " battle.snp"},
         "w2bn"},
        {"Warcraft II in war2 only",
         "NB2W",
         {"war2/WarCraft II BNE.exe", "war2/storm.dll", "war2/battle.snp"},
         true,
         {},
         "war2"},
        {"Warcraft II in both",
         "NB2W",
         {"war2/WarCraft II BNE.exe", "war2/storm.dll", "war2/battle.snp", "w2bn/warcraft ii bne.exe",
          "w2bn/Storm.dll", "w2bn/Battle.snp"},
         true,
         {},
         "w2bn"},
        {"Warcraft II incomplete in w2bn, complete in war2",
         "NB2W",
         {"w2bn/storm.dll", "war2/WarCraft II BNE.exe", "war2/storm.dll", "war2/battle.snp"},
         true,
         {},
         "war2"},
        {"Warcraft II incomplete in w2bn only",
         "NB2W",
         {"w2bn/storm.dll"},
         true,
         {" WarCraft II BNE.exe", " battle.snp"},
         "w2bn"},
        {"Warcraft II incomplete in war2 only",
         "NB2W",
         {"war2/storm.dll"},
         true,
         {" WarCraft II BNE.exe", " battle.snp"},
         "war2"},
        {"unknown product", "DRTL", {"star/starcraft.exe"}, false, {}, "star"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        for (const std::string& file : c.present) dir.write(file, "x");
        const BotFolder folder(dir.path());
        const HashFileCheck check = checkHashFiles(c.product, folder);
        EXPECT_EQ(check.knownProduct, c.known);
        EXPECT_EQ(check.missing, c.missing);
        EXPECT_EQ(HashFilePaths(c.product, folder).folder, c.folder);
    }
}

TEST(HashFilesTest, JoinedNamesAndPathsAsOnDisk) {
    test::TempFolder dir;
    dir.write("STAR/StarCraft.EXE", "x");
    const BotFolder folder(dir.path());
    EXPECT_EQ(checkHashFiles("RATS", folder).joined(), " storm.dll battle.snp");
    const HashFiles files = HashFilePaths("RATS", folder);
    EXPECT_EQ(files.paths[0], dir.path() / "STAR/StarCraft.EXE");
    EXPECT_EQ(files.present, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(files.reportedNames[0], " starcraft.exe");
}

}  // namespace
}  // namespace quarvel::authtest
