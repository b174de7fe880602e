/*
 * Tests ModuleList, which passes timer ticks to its modules in the order they were added and runs
 * a six-minute autosave cycle. In a minute that saves, the list first calls every module's save
 * with a SaveMode naming one stored file, then calls everyMinute. FileModule writes both kinds of
 * call into one shared vector, so the order across modules and between save and minute can be
 * checked.
 */
#include "core/module_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console_harness.h"

namespace quarvel::test {
namespace {

// Writes down which stored files each save would write, and whether it is quiet.
struct FileModule : Module {
    std::string name;
    std::vector<std::string>* seen;
    FileModule(std::string n, std::vector<std::string>& s) : name(std::move(n)), seen(&s) {}
    // Lists the labels of the files the mode covers, or "-" when none, and marks quiet saves.
    void save(const SaveMode& m) override {
        std::string files;
        for (auto [file, label] : {std::pair{StoredFile::Users, "users"},
                                   {StoredFile::ShitlistAndTagbans, "shitlist"},
                                   {StoredFile::Safelist, "safelist"},
                                   {StoredFile::LastSeen, "lastseen"}})
            if (m.covers(file)) files += std::string(files.empty() ? "" : ",") + label;
        seen->push_back(name + ":" + (files.empty() ? "-" : files) + (m.quiet() ? " quiet" : ""));
    }
    void everyMinute() override { seen->push_back(name + ":minute"); }
};

TEST(ModuleList, AutosaveCycleSavesOneFilePerMinuteThenStartsAgain) {
    ConsoleHarness c;
    ModuleList list(c.console);
    std::vector<std::string> seen;
    FileModule a("a", seen), b("b", seen);
    list.add(a);
    list.add(b);
    // Minutes 1 and 2 save nothing, and minutes 3 to 6 save users, shitlist, safelist and lastseen
    // in turn, ahead of the minute ticks. After seven minutes the counter is 7 mod 6 = 1.
    for (int minute = 1; minute <= 7; ++minute) list.everyMinute(/*autosaveOn=*/true);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "a:minute",         "b:minute",                                  // 1
                        "a:minute",         "b:minute",                                  // 2
                        "a:users quiet",    "b:users quiet",    "a:minute", "b:minute",  // 3
                        "a:shitlist quiet", "b:shitlist quiet", "a:minute", "b:minute",  // 4
                        "a:safelist quiet", "b:safelist quiet", "a:minute", "b:minute",  // 5
                        "a:lastseen quiet", "b:lastseen quiet", "a:minute", "b:minute",  // 6
                        "a:minute",         "b:minute",                                  // 7: minute 1 again
                    }));
    EXPECT_EQ(list.autosaveCounter(), 1);
}

TEST(ModuleList, AutosaveOffStillTurnsTheCycleButCoversNoFile) {
    ConsoleHarness c;
    ModuleList list(c.console);
    std::vector<std::string> seen;
    FileModule a("a", seen);
    list.add(a);
    // With autosave off, the save calls still come in minutes 3 to 6 but cover no file, four in
    // all. After six minutes the counter has wrapped to 0.
    for (int minute = 1; minute <= 6; ++minute) list.everyMinute(/*autosaveOn=*/false);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "a:- quiet"), 4);
    EXPECT_EQ(list.autosaveCounter(), 0);
}

// Explicit and exit saves cover all files and differ only in quiet; an autosave covers only the
// file it names.
TEST(ModuleList, ExplicitAndExitSavesCoverEveryFile) {
    EXPECT_TRUE(SaveMode::explicitSave().covers(StoredFile::LastSeen));
    EXPECT_FALSE(SaveMode::explicitSave().quiet());
    EXPECT_TRUE(SaveMode::exitSave().covers(StoredFile::Users));
    EXPECT_TRUE(SaveMode::exitSave().quiet());
    EXPECT_FALSE(SaveMode::autosave(StoredFile::Users, true).covers(StoredFile::Safelist));
}

// In Report mode a throwing module becomes an orange error line with the exception's message, and
// the next module still ticks. In Rethrow mode the exception leaves everySecond.
TEST(ModuleList, AThrowingModuleIsReportedAndTheRestStillRun) {
    for (const ModuleFaults faults : {ModuleFaults::Report, ModuleFaults::Rethrow}) {
        ConsoleHarness c;
        ModuleList list(c.console, faults);
        struct Throws : Module {
            void everySecond() override { throw std::out_of_range("vector index 7 of 3"); }
        } bad;
        struct Counts : Module {
            int ticks = 0;
            void everySecond() override { ++ticks; }
        } good;
        list.add(bad);
        list.add(good);
        if (faults == ModuleFaults::Rethrow) {
            EXPECT_THROW(list.everySecond(), std::out_of_range);
            continue;
        }
        list.everySecond();
        EXPECT_EQ(good.ticks, 1);
        EXPECT_EQ(c.view.linesWithoutStamps().back(),
                  (Line{{",;Error #5 vector index 7 of 3;,", colors::Orange}}));
    }
}

}  // namespace
}  // namespace quarvel::test
