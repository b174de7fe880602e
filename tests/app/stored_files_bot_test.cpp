// Stored files that are links, or that the bot could not read, through a whole start and exit: a file
// that was never read is never written over, and a valid link is written through, not replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "bot_harness.h"
#include "users/mail_file.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;
using colors::Orange;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<unreadable>";
}

// What a folder holds, entry by entry: a link as its text, a file as its bytes, a folder as a mark.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).string();
        if (it->is_symlink())
            out[name] = "link -> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[name] = "folder";
        else
            out[name] = "file: " + bytesOf(it->path());
    }
    return out;
}

// The entries of `all` that `wanted` names.
std::map<std::string, std::string> keep(std::map<std::string, std::string> all,
                                        const std::map<std::string, std::string>& wanted) {
    std::erase_if(all, [&](const auto& entry) { return !wanted.contains(entry.first); });
    return all;
}

// Starts a bot on the folder as the test left it, saves as the owner would not, and ends it.
void startAndExit(BotHarness& h) {
    h.bot.Load();
    h.bot.onMainWindowShown();
    h.clock.advance(7 * 60000);  // one whole autosave cycle
    h.bot.shutdown();
}

void link(const BotHarness& h, const fs::path& to, const std::string& at) {
    fs::create_symlink(to, h.dir.path() / at);
}

constexpr const char* kSettings = "[Options]\r\nGetNews=False\r\nRanksFile=True\r\n";

TEST(StoredFilesBehindLinks, LinksThatLeadNowhereAreNeverReplaced) {
    const char* files[] = {"settings.ini", "users.txt",    "safelist.txt", "banlist.txt",
                           "tagbans.txt",  "lastseen.txt", "ranks.txt"};
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loops" : "dangling");
        BotHarness h;
        for (const char* name : files) link(h, loop ? name : fs::path("gone") / name, name);
        const auto before = snapshot(h.dir.path());
        startAndExit(h);
        h.bot.mnuSaveAll();  // even the owner's save finds nothing it may write
        EXPECT_EQ(keep(snapshot(h.dir.path()), before), before);
        EXPECT_FALSE(h.dir.exists("gone"));
        EXPECT_TRUE(containsInOrder(h.shown(),
                                    {{{"Error saving users.txt: Path/File access error #75", Orange}},
                                     {{"Error saving lastseen.txt: Path/File access error #75", Orange}}}));
    }
}

TEST(StoredFilesBehindLinks, SavesWriteThroughAValidLink) {
    BotHarness h;
    h.dir.write("store/settings.ini", kSettings);
    h.dir.write("store/users.txt", "\"Bob\",20,\"\",\"\"\r\n");
    h.dir.write("store/safelist.txt", "bob\r\n");
    link(h, "store/settings.ini", "settings.ini");
    link(h, "store/users.txt", "users.txt");
    link(h, h.dir.path() / "store/safelist.txt", "safelist.txt");  // an absolute link too
    link(h, "users.txt", "chained.txt");
    h.bot.Load();
    h.bot.onMainWindowShown();
    h.bot.consoleCommand("/add Carol 30");
    h.bot.consoleCommand("/safelist Dave");
    h.bot.mnuSaveAll();
    h.bot.shutdown();
    EXPECT_EQ(h.dir.read("store/users.txt"), "\"Bob\",20,\"\",\"\"\r\n\"Carol\",30,\"\",\"\"\r\n");
    EXPECT_EQ(h.dir.read("store/safelist.txt"), "bob\r\ndave\r\n");
    EXPECT_NE(h.dir.read("store/settings.ini").value_or("").find("RanksFile=True"), std::string::npos);
    EXPECT_NE(h.dir.read("store/settings.ini"), kSettings);  // the save wrote every key
    for (const char* name : {"settings.ini", "users.txt", "safelist.txt", "chained.txt"})
        EXPECT_TRUE(fs::is_symlink(h.dir.path() / name)) << name;
    for (const auto& [name, what] : snapshot(h.dir.path()))
        EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with(".bak")) << name;
}

TEST(StoredFilesBehindLinks, AChainOfLinksIsWrittenAtItsEnd) {
    BotHarness h;
    h.dir.write("store/lists/banlist.txt", "eve\r\n");
    link(h, "lists/banlist.txt", "store/middle.txt");
    link(h, "store/middle.txt", "banlist.txt");
    h.bot.Load();
    h.bot.onMainWindowShown();
    h.bot.consoleCommand("/shitlist Mallory");
    h.bot.mnuSaveAll();
    EXPECT_EQ(h.dir.read("store/lists/banlist.txt"), "eve\r\nmallory\r\n");
    EXPECT_EQ(fs::read_symlink(h.dir.path() / "banlist.txt"), "store/middle.txt");
    EXPECT_EQ(fs::read_symlink(h.dir.path() / "store/middle.txt"), "lists/banlist.txt");
}

// Files there but not readable as what they should be: each is said, and each is left as it was.
TEST(StoredFilesBehindLinks, UnreadableFilesAreReportedAndKept) {
    std::string damagedMail = encodeMailHeader(2) + encodeMailRecord("bob", "al", "12-10 09:00:00 ", "kept");
    damagedMail.replace(0, 2, encodeInt16(0));
    std::string wrongMark = encodeMailHeader(2) + encodeMailRecord("bob", "al", "12-10 09:00:00 ", "kept");
    wrongMark.replace(kMailRecordSize + kMailReadOffset, 2, "ok");
    const struct {
        const char* situation;
        std::function<void(const BotHarness&)> make;
        Line said;
    } cases[] = {
        {"mail box that is a folder",
         [](const BotHarness& h) { fs::create_directory(h.dir.path() / "mail.dat"); },
         {{"!!Error in Mail Read!! #75 Path/File access error", Orange}}},
        {"mail box that is a loop",
         [](const BotHarness& h) { link(h, "mail.dat", "mail.dat"); },
         {{"!!Error in Mail Read!! #75 Path/File access error", Orange}}},
        {"mail box with a damaged header",
         [&](const BotHarness& h) { h.dir.write("mail.dat", damagedMail); },
         {{"!!Error in Mail Read!! #6 Overflow", Orange}}},
        {"mail box of other bytes",
         [&](const BotHarness& h) { h.dir.write("mail.dat", wrongMark); },
         {{"!!Error in Mail Read!! #13 Type mismatch", Orange}}},
        {"ranks.txt that is a folder",
         [](const BotHarness& h) { fs::create_directory(h.dir.path() / "ranks.txt"); },
         {{"Invalid ranks file: Path/File access error #75", Orange}}},
        {"lastseen.txt of junk",
         [](const BotHarness& h) {
             h.dir.write("lastseen.txt", "bob 2026-12-11 08:00:00\r\n\x01\xfejunk\r\n");
         },
         {{"Invalid lastseen file: #13 Type mismatch", Orange}}},
        {"users.txt that is a folder",
         [](const BotHarness& h) { fs::create_directory(h.dir.path() / "users.txt"); },
         {{"Invalid users file: Path/File access error #75", Orange}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        BotHarness h;
        h.dir.write("settings.ini", kSettings);
        c.make(h);
        auto before = snapshot(h.dir.path());
        before.erase("settings.ini");
        startAndExit(h);
        // Files that were not there may be created; nothing that was there changed.
        EXPECT_EQ(keep(snapshot(h.dir.path()), before), before);
        EXPECT_TRUE(containsInOrder(h.shown(), {c.said}));
    }
}

TEST(StoredFilesBehindLinks, AFileWithoutReadPermissionIsNeverReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    BotHarness h;
    for (const char* name : {"settings.ini", "users.txt", "lastseen.txt", "banlist.txt"}) {
        h.dir.write(name, "secret\r\n");
        fs::permissions(h.dir.path() / name, fs::perms::none);
    }
    const auto before = snapshot(h.dir.path());
    startAndExit(h);
    h.bot.mnuSaveAll();
    EXPECT_EQ(keep(snapshot(h.dir.path()), before), before);
}

}  // namespace
}  // namespace quarvel::test
