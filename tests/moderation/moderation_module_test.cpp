/*
 * Builds the moderation module over the screen harness's parts plus a channel state and feeds it
 * server notices through HandleBanInfo. The checks cover roster marks, the auto-ban list,
 * timebans, the designated heir and lines forwarded to a running sweep. Other tests drive the
 * once-a-second tick, and the load and save paths against the harness's directory, including a
 * list file the loader cannot read.
 */
#include "moderation/moderation_module.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen_harness.h"

namespace quarvel::test {
namespace {

// The module shares the queue, roster, lists and user table the screen uses, so checks on the
// harness see the module's effects.
struct ModuleHarness : ScreenHarness {
    ChannelState channel;
    ModerationModule module{
        {clock, clock, console, settings, config, chat, channel, queue, roster, lists, users}};
};

// Both notice shapes mark the roster for everyone banned, but only unspared names join the
// auto-ban list, and only while the bot has operator status.
TEST(ModerationModule, BanNoticesOfBothFamiliesMarkRememberAndForget) {
    for (const std::string& form :
         {std::string(" was banned by Op."), std::string(" has been banned by Op (x).")}) {
        SCOPED_TRACE(form);
        ModuleHarness h;
        h.lists.AddToSafelist("friend");
        h.users.access["boss"] = 70;
        // Safelist, access 70 and the bot's own name are the three spared cases; Boss differs in
        // case from its access key.
        for (const char* name : {"Pest", "friend", "Boss", "QuarvelBot"}) h.module.HandleBanInfo(name + form);
        EXPECT_TRUE(h.roster.isBanned("Pest"));
        EXPECT_TRUE(h.roster.isBanned("friend"));
        EXPECT_TRUE(h.lists.IsOnAutoBanList("pest"));
        // The spared are never remembered for a ban on their return.
        for (const char* name : {"friend", "boss", "quarvelbot"}) EXPECT_FALSE(h.lists.IsOnAutoBanList(name));
        // Without operator status nobody is remembered for the auto-ban.
        h.chat.HaveOps = false;
        h.module.HandleBanInfo("Other" + form);
        EXPECT_FALSE(h.lists.IsOnAutoBanList("other"));
    }
    for (const std::string& unban : {std::string("Pest was unbanned by Op."),
                                     std::string("Pest is no longer banned from this channel.")}) {
        SCOPED_TRACE(unban);
        ModuleHarness h;
        h.module.HandleBanInfo("Pest was banned by Op.");
        // An unban in either shape also cancels a pending timeban for the name.
        h.module.flood().AddTimeban("pest", 60);
        h.module.HandleBanInfo(unban);
        EXPECT_FALSE(h.roster.isBanned("Pest"));
        EXPECT_FALSE(h.lists.IsOnAutoBanList("pest"));
        for (const Timeban& t : h.module.flood().timebans()) EXPECT_EQ(t.name, "");
    }
    ModuleHarness h;
    // A ban mentioned inside a kick's reason is no ban notice, so carol stays unmarked.
    h.module.HandleBanInfo("Pest was kicked by Op (carol was banned by Op).");
    EXPECT_FALSE(h.roster.isBanned("carol"));
    // The heir notice sets DesignatedHeir to the name before the phrase.
    h.module.HandleBanInfo("Heir is your new designated heir.");
    EXPECT_EQ(h.channel.DesignatedHeir, "Heir");
}

TEST(ModerationModule, DiabloTwoNoticesNameTheAccountAndKicksNeverReachASweep) {
    ModuleHarness h;
    h.queue.diablo = true;
    // On Diablo II the account after the asterisk is remembered, so a later join by that account
    // is caught by CheckAutoBan.
    h.module.HandleBanInfo("Char*Pest was banned by *Op (x).");
    EXPECT_TRUE(h.screen.CheckAutoBan("Pest"));
    h.module.sweep().StartSweep("x", "Starter", 80, ChannelSweep::Ban);
    h.queue.clear();
    h.module.HandleBanInfo("alice, bob");
    // A kick notice whose reason holds a comma is not passed to the sweep as names, so the sweep
    // keeps running.
    h.module.HandleBanInfo("carol was kicked out of the channel by Op (spam, flood).");
    EXPECT_EQ(h.module.sweep().SweepMode(), ChannelSweep::Ban);
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/ban alice", 2}, {"/ban bob", 2}}));
}

TEST(ModerationModule, OtherLinesGoToARunningSweepOnly) {
    ModuleHarness h;
    h.module.HandleBanInfo("alice, bob");
    EXPECT_TRUE(h.queue.lines.empty());
    h.module.sweep().StartSweep("x", "Starter", 80, ChannelSweep::Ban);
    h.queue.clear();
    h.module.HandleBanInfo("alice, bob");
    // This line is neither a list of names nor one that ends the list, so it is ignored, and
    // dave's single name then ends the sweep.
    h.module.HandleBanInfo("carol was banned by QuarvelBot.");  // not a list line, and not the list's end
    h.module.HandleBanInfo("dave");
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/ban alice", 2}, {"/ban bob", 2}, {"/ban dave", 2}}));
    EXPECT_EQ(h.module.sweep().SweepMode(), 0);
}

TEST(ModerationModule, TheSecondTickRunsFloodPasswordAndTimebans) {
    ModuleHarness h;
    // A two-second timeban expires on this tick, queuing the unban at priority 3 and a whisper at
    // priority 1, while the same tick drains credit once.
    h.module.flood().AddTimeban("pest", 2);
    h.module.everySecond();
    EXPECT_EQ(h.queue.lines,
              (std::vector<Queued>{{"/unban pest", 3}, {"/w pest Your timeban has expired.", 1}}));
    EXPECT_EQ(h.queue.drains, std::vector<int32_t>{14});
}

TEST(ModerationModule, SavesSkipAListThatCouldNotBeReadUnlessTheOwnerAsks) {
    ModuleHarness h;
    h.dir.write("banlist.txt", "pest\r\n");
    h.dir.write("tagbans.txt", "[xyz]*\r\n");
    // A directory at the list's path cannot be read as a file, so the safelist load fails.
    std::filesystem::create_directories(h.dir.path() / "safelist.txt");  // something the loader cannot read
    h.module.load();
    h.lists.AddToShitlist("Other");
    h.lists.AddToSafelist("Friend");
    // Autosaving the unread safelist and the exit save both leave the directory untouched, while
    // the shitlist is written sorted and in lower case.
    h.module.save(SaveMode::autosave(StoredFile::Safelist, true));
    h.module.save(SaveMode::exitSave());
    EXPECT_EQ(h.dir.read("banlist.txt"), "other\r\npest\r\n");
    EXPECT_EQ(h.dir.read("tagbans.txt"), "[xyz]*\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(h.dir.path() / "safelist.txt"));
    // An autosave writes only the file whose turn it is.
    h.lists.AddToShitlist("Third");
    // An autosave on the safelist's turn leaves banlist.txt as it was, though the shitlist
    // changed.
    h.module.save(SaveMode::autosave(StoredFile::Safelist, true));
    EXPECT_EQ(h.dir.read("banlist.txt"), "other\r\npest\r\n");
    h.module.save(SaveMode::autosave(StoredFile::ShitlistAndTagbans, true));
    EXPECT_EQ(h.dir.read("banlist.txt"), "other\r\npest\r\nthird\r\n");
}

// Without a readable banlist.txt the tagbans are not read; saving the shitlist leaves tagbans.txt alone.
TEST(ModerationModule, TagbansThatWereNeverReadAreNotWipedByAShitlistSave) {
    ModuleHarness h;
    // The tagbans file starts with a byte-order mark; with no banlist.txt present it is not read
    // at load.
    h.dir.write("tagbans.txt", "\xEF\xBB\xBF[xyz]*\r\n");
    h.module.load();
    h.lists.AddToShitlist("pest");
    // Saving the shitlist writes banlist.txt but leaves tagbans.txt byte for byte, since its
    // tagbans were never read.
    EXPECT_TRUE(h.lists.SaveShitlist(false));
    EXPECT_EQ(h.dir.read("banlist.txt"), "pest\r\n");
    EXPECT_EQ(h.dir.read("tagbans.txt"), "\xEF\xBB\xBF[xyz]*\r\n");
    // Read once banlist.txt is there; the byte-order mark an editor left is no part of the pattern.
    h.lists.LoadShitlist();
    // Once loaded, the mark is stripped and the pattern matches.
    EXPECT_EQ(h.lists.matchingTagban("[xyz]bob"), "[xyz]*");
}

}  // namespace
}  // namespace quarvel::test
