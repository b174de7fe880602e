// The unread-mail count of every join of the busy-channel replay, with 10,000 stored mails for 1,000
// recipients (the replay's names among others; some read). Two figures: the count alone, as the join
// handler asks it (lower-casing included), and the whole replay through a bot whose mail.dat holds the
// same box. Prints joins per second; it asserts nothing. A third figure: the owner's mailall to 10,000
// users through the bot, from an empty mail.dat (goal: under 200 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chat_replay.h"
#include "core/text.h"
#include "users/mail_file.h"
#include "users/mail_store.h"

namespace quarvel::bench {
namespace {

// Each of the kRecipients names shares the kMails mails; kMsPerArrival is the virtual time added
// after each injected segment.
constexpr size_t kRecipients = 1000;
constexpr size_t kMails = 10000;
constexpr uint64_t kMsPerArrival = 2;

// Builds the whole mail.dat image in memory: one header, then one encoded record per mail, each to
// a recipient chosen from its index.
std::string mailBox(const Replay& replay) {
    std::vector<std::string> recipients(replay.names.begin(), replay.names.end());
    // The replay's names come first and are padded with mailuser<i> up to 1,000; with 300 names
    // the padding runs mailuser300 to mailuser999. With more than 1,000 names, those past the
    // first 1,000 get no mail.
    for (size_t i = recipients.size(); i < kRecipients; ++i)
        recipients.push_back("mailuser" + std::to_string(i));
    std::string box = encodeMailHeader(static_cast<int>(kMails) + 1);
    for (size_t i = 0; i < kMails; ++i) {
        // 7919 shares no factor with 1,000, so (i * 7919) % 1000 takes every value once in each
        // run of 1,000 mails and each recipient gets exactly 10; i = 1 goes to recipient 919, i =
        // 2 to 838, which scatters a name's mails through the box.
        std::string record = encodeMailRecord(recipients[(i * 7919) % kRecipients], "Sender",
                                              "12-10 09:00:00 ", "message number " + std::to_string(i));
        // Every i divisible by 3, which is 3,334 of the 10,000 records, gets both bytes at
        // kMailReadOffset set to 0xFF.
        if (i % 3 == 0) record.replace(kMailReadOffset, 2, "\xff\xff");
        box += record;
    }
    return box;
}

// The names of the replay's joins, in order, read back from its chat event packets.
std::vector<std::string> joinNames(const Replay& replay) {
    std::vector<std::string> names;
    const std::string_view s = replay.stream;
    // Each packet has a 4-byte header: byte 1 is the id and bytes 2 and 3 a little-endian length
    // that counts the header, so 0x2A 0x01 gives 298 and a 294-byte body. The loop ends once fewer
    // than 4 bytes remain.
    for (size_t at = 0; at + 4 <= s.size();) {
        const size_t length = static_cast<uint8_t>(s[at + 2]) | (static_cast<uint8_t>(s[at + 3]) << 8);
        const std::string_view body = s.substr(at + 4, length - 4);
        // Only id 0x0F packets whose body starts with 2 are taken; the name is the null-terminated
        // text from body offset 24.
        if (static_cast<uint8_t>(s[at + 1]) == 0x0F && static_cast<uint8_t>(body[0]) == 2)
            names.emplace_back(body.substr(24, body.find('\0', 24) - 24));
        at += length;
    }
    return names;
}

// Measures the count alone: the store loads the box once, then each iteration asks it about every
// join name, lower-casing included.
void BM_CountUnreadPerJoin(benchmark::State& state, const Replay& replay) {
    test::TempFolder dir;
    test::VirtualClock clock;
    NoConsole sink;
    BotSettings settings;
    BotFolder folder(dir.path());
    LogFiles logs(folder, clock, settings);
    Console console(clock, sink, logs, settings);
    // mail.dat has to be in the folder before the store is built and loaded, or load sees no box.
    dir.write("mail.dat", mailBox(replay));
    MailStore mail(clock, console, folder);
    mail.load();
    const std::vector<std::string> joins = joinNames(replay);
    int64_t told = 0;
    for (auto _ : state)
        for (const std::string& name : joins) told += mail.CountUnreadMail(toLower(name)) > 0;
    benchmark::DoNotOptimize(told);
    // A rate counter divides joins times iterations by the measured real time.
    state.counters["joins/s"] = benchmark::Counter(static_cast<double>(joins.size() * state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["joins_per_replay"] = static_cast<double>(joins.size());
}

// Feeds the whole replay to a bot that started with the same box, one kSegment slice at a time.
void BM_ReplayWithMail(benchmark::State& state, const Replay& replay) {
    NoConsole console;
    NoUserList roster;
    BenchBot b(console, roster, false, replay.usersFile, "", {{"mail.dat", mailBox(replay)}});
    if (!b.inChannel()) {
        state.SkipWithError("the bot did not reach the channel");
        return;
    }
    const size_t joins = joinNames(replay).size();
    // Cleared after logon, so notices_sent counts only lines sent during the replay, summed over
    // both iterations.
    b.bnet.clearSent();
    for (auto _ : state) {
        for (size_t at = 0; at < replay.stream.size(); at += kSegment) {
            b.bnet.injectData(std::string_view(replay.stream).substr(at, kSegment));
            b.clock.advance(kMsPerArrival);
        }
    }
    size_t notices = 0;
    for (const std::string& packet : b.bnet.sent())
        if (packet.find("new messages.  Type !inbox") != std::string::npos) ++notices;
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kEvents * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["joins/s"] =
        benchmark::Counter(static_cast<double>(joins * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["notices_sent"] = static_cast<double>(notices);
}

constexpr size_t kMailAllUsers = 10000;

// Each iteration deletes mail.dat untimed, so every timed /mailall writes into an empty box;
// reading the result back is untimed too.
void BM_MailAll(benchmark::State& state) {
    std::string usersFile;
    for (size_t i = 0; i < kMailAllUsers; ++i)
        usersFile += "\"member" + std::to_string(i) + "\",10,\"\",\"\"\r\n";
    NoConsole console;
    NoUserList roster;
    BenchBot b(console, roster, false, usersFile);
    const std::filesystem::path box = b.dir.path() / "mail.dat";
    size_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(box);
        state.ResumeTiming();
        b.bot.inputLine("/mailall The channel moves to Clan Bench tonight.");
        state.PauseTiming();
        // value_or gives an empty string when no mail.dat was written, and the count is then taken
        // from empty text.
        stored = mailCount(b.dir.read("mail.dat").value_or(""));
        state.ResumeTiming();
    }
    state.counters["recipients"] = static_cast<double>(kMailAllUsers);
    state.counters["mails_stored"] = static_cast<double>(stored);
}

}  // namespace
}  // namespace quarvel::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // One replay, built once, is shared by the first two benchmarks.
    const quarvel::bench::Replay replay = quarvel::bench::makeReplay();
    benchmark::RegisterBenchmark("BM_CountUnreadPerJoin", quarvel::bench::BM_CountUnreadPerJoin, replay)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // Fixed at two iterations because each one is a whole replay.
    benchmark::RegisterBenchmark("BM_ReplayWithMail", quarvel::bench::BM_ReplayWithMail, replay)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MailAll", quarvel::bench::BM_MailAll)
        ->Iterations(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
