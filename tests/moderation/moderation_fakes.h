// Doubles for the moderation tests: a protection queue that records what would go out, a ban memory and a
// user table in plain containers, and the flood guard wired to them on the virtual clock.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../core/console_harness.h"
#include "core/text.h"
#include "moderation/flood_guard.h"

namespace quarvel::test {

struct Queued {
    std::string text;
    int priority;
    bool operator==(const Queued&) const = default;
};
inline void PrintTo(const Queued& q, std::ostream* os) {
    *os << "{\"" << q.text << "\", " << q.priority << "}";
}

class FakeProtectionQueue : public ProtectionQueue {
  public:
    void QueueLine(std::string_view text, int16_t priority) override {
        lines.push_back({std::string(text), priority});
        if (onQueue) onQueue(text);
    }
    void QueueBan(std::string_view line, bool start) override {
        bans.emplace_back(line);
        startedBans += start ? 1 : 0;
        if (onQueue) onQueue(line);
    }
    bool SendBanNow(std::string_view line) override {
        direct.emplace_back(line);
        return true;
    }
    int32_t RequiredDelay(int32_t) override { return 0; }
    int32_t sendCredit() const override { return credit; }
    bool LoadMode() const override { return loadMode; }
    void drainCredit(int32_t msPerUnit) override { drains.push_back(msPerUnit); }
    void freeBlankHead() override { ++headFreed; }
    bool onDiablo() const override { return diablo; }
    void SmartBanPurge(std::string_view) override {}
    void chargeCredit(int32_t units) override { credit += units; }
    void resetCreditTick() override {}
    void onServerError(std::string_view) override {}

    // Every ban line, whichever way it went.
    std::vector<std::string> allBans() const {
        std::vector<std::string> out = direct;
        out.insert(out.end(), bans.begin(), bans.end());
        return out;
    }
    void clear() {
        lines.clear();
        bans.clear();
        direct.clear();
    }

    // Called with every queued line as it is queued: an answer that reaches the bot during the send.
    std::function<void(std::string_view)> onQueue;
    int32_t credit = 300;  // above the direct-ban limit: bans queue
    bool loadMode = false;
    bool diablo = false;
    std::vector<Queued> lines;
    std::vector<std::string> bans;    // QueueBan
    std::vector<std::string> direct;  // SendBanNow
    int startedBans = 0;
    std::vector<int32_t> drains;
    int headFreed = 0;
};

class FakeBanMemory : public BanMemory {
  public:
    bool IsOnSafelist(std::string_view name) const override { return safe.contains(toLower(name)); }
    void AddToAutoBanList(std::string_view name) override { autoBans.emplace_back(name); }
    std::set<std::string> safe;  // lower case
    std::vector<std::string> autoBans;
};

class FakeUserAccess : public UserAccess {
  public:
    int GetAccess(std::string_view name) const override {
        const auto it = access.find(toLower(name));
        return it == access.end() ? 0 : it->second;
    }
    bool CanModerate(std::string_view, std::string_view) const override { return true; }
    std::string GetUserFlags(std::string_view) const override { return {}; }
    std::string GetUserRank(std::string_view) const override { return {}; }
    std::map<std::string, int> access;  // lower case
};

// The flood guard with operator status, on a clock that starts well away from 0.
struct FloodHarness : ConsoleHarness {
    ChatState chat;
    BotConfig config;
    FakeProtectionQueue queue;
    FakeBanMemory lists;
    FakeUserAccess users;
    int rebuilds = 0;
    FloodGuard guard{{clock, console, settings, chat, config, queue, lists, users, [this] { ++rebuilds; }}};

    FloodHarness() {
        chat.HaveOps = true;
        config.trigger = ".";
        clock.setTick(100000);
    }
    void tick(int seconds = 1) {
        for (int i = 0; i < seconds; ++i) guard.FloodTick();
    }
    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
};

}  // namespace quarvel::test
