/*
 * Tests IniDocument, which parses INI text, answers section and key lookups without regard to
 * case, and rewrites values while keeping every other line. It also tests IniFiles, which reads
 * and writes such files by relative path inside the bot folder. The round-trip test ties set,
 * serialize, parse and valueAsRead together: what valueAsRead predicts is what a later read gives.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes/temp_folder.h"

namespace quarvel::test {
namespace {

TEST(IniDocument, ReadsAsTheWindowsProfileFunctionsDo) {
    // The one document covers these reading rules: spaces are trimmed and a matched pair of quotes
    // is removed, while an unmatched quote is kept. LF and a lone CR both end a line, and a
    // 300-character value is cut to 254.
    const IniDocument doc = IniDocument::parse(
        "; a comment\r\n"
        "[Options]\r\n"
        "  Logging =  True  \r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Single='x'\r\n"
        "Unbalanced=\"x\r\n"
        "Empty=\r\n"
        "NoEquals\r\n"
        "IdleOn?=1\n"  // a Linux editor's line end
        "OldMac=cr\r"  // and an old one's
        "Long=" +
        std::string(300, 'v') +
        "\r\n"
        "[ options ]\r\n"
        "Logging=False\r\n"
        "[Other]\r\n"
        "Key=other\r\n");
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Key is only under [Other], so looking for it under Options finds nothing.
    const Case cases[] = {
        {"options", "LOGGING", "True"},  // case-insensitive, trimmed; the first section wins
        {"Options", "Quoted", "  spaced  "},   {"Options", "Single", "x"},
        {"Options", "Unbalanced", "\"x"},      {"Options", "Empty", ""},
        {"Options", "NoEquals", std::nullopt}, {"Options", "IdleOn?", "1"},
        {"Options", "OldMac", "cr"},           {"Options", "Long", std::string(254, 'v')},
        {"Options", "Key", std::nullopt},      {"Other", "key", "other"},
        {"Missing", "Key", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(doc.get(c.section, c.key), c.value);
    }
}

// set finds x without regard to case and rewrites the line with the caller's spelling X. A new key
// goes after the section's last key, before the blank line, and an unknown section is added at the
// end.
TEST(IniDocument, WritingKeepsEveryOtherLine) {
    IniDocument doc = IniDocument::parse("[A]\r\n; keep me\r\nx=1\r\nunknown=7\r\n\r\n[B]\r\ny=2\r\n");
    doc.set("a", "X", "10");
    doc.set("A", "new", "n");
    doc.set("C", "z", "3");
    EXPECT_EQ(doc.serialize(),
              "[A]\r\n; keep me\r\nX=10\r\nunknown=7\r\nnew=n\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
}

// The CR LF inside the value becomes two spaces, so the file gets no second line that could be
// read as a Profile key.
TEST(IniDocument, ValuesCannotSmuggleInNewKeys) {
    IniDocument doc;
    doc.set("Ops", "Password", "x\r\nProfile=../../etc");
    EXPECT_EQ(doc.get("Ops", "Password"), "x  Profile=../../etc");
    EXPECT_EQ(IniDocument::parse(doc.serialize()).get("Ops", "Profile"), std::nullopt);
}

// Whoever judges a value as it will be read back gets exactly what the reader will give after a write.
TEST(IniDocument, AValueAsReadIsWhatAWriteReadsBack) {
    // Each value here, with leading breaks, quotes or tabs, changes on the way through a file, and
    // the read-back must equal valueAsRead.
    for (const char* value :
         {"  \"/ban x\" ", "\n/ban Owner", "\r\n/ban Owner", "'a b'", "\"a'", "\t x \t", "\" /x\"", ""}) {
        SCOPED_TRACE(value);
        IniDocument doc;
        doc.set("GreetIdle", "GreetMsg", value);
        EXPECT_EQ(IniDocument::parse(doc.serialize()).get("GreetIdle", "GreetMsg"),
                  IniDocument::valueAsRead(value));
    }
    EXPECT_EQ(IniDocument::valueAsRead(" \n\"/ban Owner\" "), "/ban Owner");
}

// Backslash and slash paths reach the same file, and a missing file reads as empty. The new file
// gets mode 0600, and no .tmp file is left beside it.
TEST(IniFiles, ReadWriteThroughTheBotFolder) {
    TempFolder dir;
    BotFolder folder(dir.path());
    IniFiles ini(folder);
    EXPECT_EQ(ini.ReadIniValue("Config", "username", "profiles\\none.ini"), "");
    ASSERT_TRUE(ini.WriteIniValue("Config", "username", "bob", "profiles\\new.ini"));
    EXPECT_EQ(ini.ReadIniValue("CONFIG", "UserName", "profiles/new.ini"), "bob");
    EXPECT_EQ(dir.read("profiles/new.ini"), "[Config]\r\nusername=bob\r\n");
    struct stat st {};
    ASSERT_EQ(stat((dir.path() / "profiles/new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(dir.exists("profiles/new.ini.tmp"));
}

// The explicit lengths keep embedded zero bytes that a C string would stop at. Unreadable lines
// must survive the rewrite, while the key is still found and updated.
TEST(IniFiles, BinaryJunkLoadsAndSurvivesAWrite) {
    TempFolder dir;
    std::string junk("\x00\xFF\xFE\r\n[Ops]\r\nSpamBan=0\r\n\x01\x02=\x03\r\n", 29);
    junk += std::string("\0\0garbage\xC1\xFF", 11);
    dir.write("settings.ini", junk);
    BotFolder folder(dir.path());
    IniFiles ini(folder);
    EXPECT_EQ(ini.ReadIniValue("Ops", "SpamBan", "settings.ini"), "0");
    ASSERT_TRUE(ini.WriteIniValue("Ops", "SpamBan", "1", "settings.ini"));
    const std::string after = dir.read("settings.ini").value_or("");
    EXPECT_NE(after.find("\x01\x02=\x03"), std::string::npos);
    EXPECT_NE(after.find(std::string("\0\0garbage\xC1\xFF", 11)), std::string::npos);
    EXPECT_NE(after.find("SpamBan=1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quarvel::test
