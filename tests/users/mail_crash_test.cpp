// A child process sends and clears mail in a loop and is killed at random moments. After every kill
// mail.dat must read as a whole box and still hold every message whose sending the child confirmed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <map>
#include <random>
#include <set>

#include "seen_mail_harness.h"

namespace quarvel::test {
namespace {

constexpr int kKills = 300;
// A send waits for the disk twice (about 10 ms here), so a child lives for a few operations at most.
constexpr int kMaxLifeMicros = 60000;
// Mail to these is never read by the child, so none of it may ever go.
constexpr std::array<const char*, 3> kKeepers = {"alice", "bob", "carol"};
// The child reads and clears this one's mail as it goes.
constexpr const char* kReader = "reader";

// `phase` staggers where in the send-send-...-clear cycle each child starts, so kills land in every step.
[[noreturn]] void runChild(MailHarness& h, int out, uint32_t firstSeq, uint32_t phase) {
    alarm(10);  // never outlive a parent that failed
    MailStore mail{h.clock, h.console, h.folder};
    mail.load();
    for (uint32_t k = phase;; ++k) {
        const uint32_t seq = firstSeq + k;
        if (k % 8 == 7) {
            (void)mail.ReadInbox(kReader);
            (void)mail.ClearReadMail(kReader);
        }
        const bool toKeeper = k % 3 != 0;
        const char* to = toKeeper ? kKeepers[k % kKeepers.size()] : kReader;
        if (mail.SendMail(to, "child", "m" + std::to_string(seq)) && toKeeper)
            (void)!write(out, &seq, sizeof seq);
    }
}

TEST(MailCrashSafety, KillsAtRandomMomentsLoseNoConfirmedMail) {
    MailHarness h;
    std::mt19937 rng(20261211);
    std::set<std::string> confirmed;  // messages to keepers
    size_t clears = 0;
    int cutClears = 0;  // kills that left a clear's work file behind
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const auto phase = static_cast<uint32_t>(rng() % 8);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runChild(h, fds[1], static_cast<uint32_t>(kill) * 1000000u, phase);
        }
        close(fds[1]);
        usleep(std::uniform_int_distribution<useconds_t>(0, kMaxLifeMicros)(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
        uint32_t seq = 0;
        while (read(fds[0], &seq, sizeof seq) == sizeof seq) confirmed.insert("m" + std::to_string(seq));
        close(fds[0]);
        if (h.dir.exists("mail2.dat") || h.dir.exists("mail2.dat.tmp")) ++cutClears;

        SCOPED_TRACE("after kill " + std::to_string(kill));
        const std::string box = h.dir.read("mail.dat").value_or("");
        if (box.size() >= 2) {
            // The header never counts a record that is not all there.
            const int header =
                static_cast<int16_t>(static_cast<uint8_t>(box[0]) | (static_cast<uint8_t>(box[1]) << 8));
            ASSERT_GE(header, 1);
            ASSERT_LE(static_cast<size_t>(header), box.size() / kMailRecordSize);
        }
        std::set<std::string> stored;
        std::map<std::string, int> unread;
        for (size_t i = 0; i < mailCount(box); ++i) {
            const MailRecord r = decodeMailRecord(mailRecordBytes(box, i));
            if (r.To != kReader) {
                stored.insert(r.Message);
                if (!r.read) ++unread[r.To];
            }
        }
        for (const std::string& m : confirmed)
            ASSERT_TRUE(stored.count(m)) << m << " was confirmed and is gone";
        h.mail.load();
        for (const char* keeper : kKeepers) ASSERT_EQ(h.mail.CountUnreadMail(keeper), unread[keeper]);

        // Keep the box well below its limit: everyone reads and clears, and it starts over.
        if (mailCount(box) > 2000) {
            for (const char* keeper : kKeepers) {
                (void)h.mail.ReadInbox(keeper);
                ASSERT_TRUE(h.mail.ClearReadMail(keeper));
            }
            confirmed.clear();
            ++clears;
        }
    }
    RecordProperty("confirmed_at_end", static_cast<int>(confirmed.size()));
    RecordProperty("box_resets", static_cast<int>(clears));
    RecordProperty("clears_cut_short", cutClears);
}

}  // namespace
}  // namespace quarvel::test
