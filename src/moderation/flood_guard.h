// The flood and bot detectors, the one protection ban they all use, the run-time protection levels, the
// two drop protections, the once-a-second flood housekeeping and the timed bans.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/protection_queue.h"
#include "core/bot_config.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "moderation/ban_memory.h"
#include "users/user_access.h"

namespace quarvel {

struct Timeban {
    std::string name;  // lower case; empty: a free entry
    int32_t seconds = 0;
    bool operator==(const Timeban&) const = default;
};

class FloodGuard {
  public:
    struct Deps {
        const Clock& clock;
        Console& console;
        const BotSettings& settings;  // the Ops switches, FloodFilterDelay
        ChatState& chat;              // HaveOps, FloodMode
        const BotConfig& config;      // the command trigger
        ProtectionQueue& queue;
        BanMemory& lists;
        const UserAccess& users;
        // Rebuilds the roster view, which the drop protections left behind.
        std::function<void()> rebuildRosterView;
    };
    explicit FloodGuard(const Deps& deps);

    // Bans unless the bot has no ops or the name is spared: at once while the credit is low, else through
    // the ban queue when `queueIfBusy`; the name is remembered for the auto-ban either way.
    void ProtectBan(std::string_view name, std::string_view reason, bool queueIfBusy);
    // No automatic protection acts on the bot itself, on a safelisted user or on a user of access 70 or
    // more (the level that may already act on safelisted users).
    [[nodiscard]] bool spared(std::string_view name) const;

    // The detectors; true when they banned (or, for the join checks, acted).
    bool SpamCheck(std::string_view name);
    bool RepeatCheck(std::string_view name, std::string_view text);
    bool FastTalkCheck(std::string_view name);
    bool RejoinCheck(std::string_view name);
    bool MassLoadCheck();
    bool BotCheck(std::string_view name, int32_t ping, uint32_t flags);
    void FastJoinLeave(std::string_view name);
    // The flood filter: a talk, emote or leave of the last joiner within FloodFilterDelay of his join.
    [[nodiscard]] bool floodFiltered(std::string_view name) const;
    // The join's flood filter: his second rejoin in a row, faster than FloodFilterDelay, not safelisted.
    [[nodiscard]] bool rejoinFiltered(std::string_view name) const;

    // Once a second, first of the second timer's duties.
    void FloodTick();

    void AddTimeban(std::string_view name, int32_t seconds);
    void RemoveTimeban(std::string_view name);
    void TimebanTick();
    [[nodiscard]] const std::vector<Timeban>& timebans() const { return timebans_; }

    // The run-time protection levels, changed by command.
    [[nodiscard]] bool FullLockdown() const { return FullLockdown_; }
    void setFullLockdown(bool on) { FullLockdown_ = on; }
    [[nodiscard]] int16_t LockdownLevel() const { return LockdownLevel_; }
    void setLockdownLevel(int16_t level) { LockdownLevel_ = level; }
    [[nodiscard]] bool EfpFirst() const { return EfpFirst_; }
    void setEfpFirst(bool armed) { EfpFirst_ = armed; }

    [[nodiscard]] bool RejoinDrop() const { return RejoinDrop_; }
    [[nodiscard]] bool SpamDrop() const { return SpamDrop_; }

    // "*" + account on Diablo II, the name itself elsewhere.
    [[nodiscard]] std::string banTarget(std::string_view name) const;

  private:
    // FloodMode as the thresholds read it: 0 to 2.
    [[nodiscard]] int floodMode() const;
    // Whether fewer than `ms` have passed since `then`. A tick more than 24.8 days back reads as negative
    // and counts as long ago.
    [[nodiscard]] bool within(std::optional<uint32_t> then, int32_t ms) const;

    Deps d_;
    bool FullLockdown_ = false;
    bool EfpFirst_ = false;
    int16_t LockdownLevel_ = 0;
    bool RejoinDrop_ = false;
    bool SpamDrop_ = false;
    std::vector<Timeban> timebans_;

    std::string LastJoiner_;
    // Empty: no earlier join recorded (a new joiner, or none yet), so no tick value can pass for a join.
    std::optional<uint32_t> LastJoinTick_;
    std::optional<uint32_t> PrevJoinTick_;
    int16_t RejoinCount_ = 0;
    int16_t MassLoadCount_ = 0;
    float SpamMeter_ = 0;
    std::string LastSpeaker_;
    int16_t SpeakerLines_ = 0;
    uint32_t SpeakerTick_ = 0;
    std::array<std::string, 5> TalkHistory_{};
    int16_t HistoryTicks_ = 0;
};

}  // namespace quarvel
