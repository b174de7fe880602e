// The outgoing queue: every line the bot says, whispers or sends as a slash command waits here by priority
// and leaves when the send credit (and the server's own quota, when known) allows, or, when the server's
// quota paces the lines, when that quota alone allows. Bans have a small queue of their own that is served
// first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bnet/chat_connection.h"
#include "channel/line_queue.h"
#include "channel/load_mode.h"
#include "channel/protection_queue.h"
#include "channel/quota_limiter.h"
#include "channel/script_switch.h"
#include "core/bot_config.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "core/ports/clock.h"
#include "core/ports/timers.h"

namespace quarvel {

struct QueueSlot {
    std::string text;
    int16_t priority = 0;  // 0: free
    bool operator==(const QueueSlot&) const = default;
};

class OutgoingQueue : public ProtectionQueue, public LoadModeSwitch {
  public:
    static constexpr size_t kSlots = 26;    // slot 25 is never filled
    static constexpr size_t kBanSlots = 6;  // slots 0 to 3 take bans
    static constexpr int32_t kMsPerUnit = 14;
    // TimerQ's tick while lines wait for something other than the credit (flood mode 2, a queued ban).
    static constexpr uint32_t kIdleTickMs = 100;

    // A whole number from 0 to max, both included.
    using RandomSource = std::function<uint32_t(uint32_t max)>;

    struct Deps {
        ChatConnection& connection;
        const ChatState& chat;  // FloodMode, BotName, ChatReady
        Console& console;
        const Clock& clock;
        Timers& timers;
        const BotSettings& settings;  // LoadUpper, LoadLower
        const BotConfig& config;      // the quota keys of the profile
        const IniFiles& ini;          // VBScripting as the file says at the moment load mode ends
        ScriptSwitch& scripts;
        RandomSource random;
    };
    explicit OutgoingQueue(const Deps& deps);
    OutgoingQueue(const OutgoingQueue&) = delete;
    OutgoingQueue& operator=(const OutgoingQueue&) = delete;

    void QueueLine(std::string_view text, int16_t priority) override;
    // Sends what the credit allows; TimerQ runs it.
    void DrainQueue();
    void QueueBan(std::string_view line, bool start) override;
    bool SendBanNow(std::string_view line) override;
    [[nodiscard]] bool onDiablo() const override;
    void SendNextBan();
    // Removes the queued bans of one user from both queues.
    void SmartBanPurge(std::string_view name) override;
    void ClearQueues();
    // Drops every queued line; the queued bans stay.
    void dropQueuedLines();
    // The program ends: TimerQ stops and nothing more goes out.
    void stop();
    void ApplyLoadMode(bool on) override;
    [[nodiscard]] bool LoadMode() const override { return loadMode_; }
    // 0: send now, the credit is charged; otherwise the wait in ms and nothing is charged.
    [[nodiscard]] int32_t RequiredDelay(int32_t length) override;
    // The send itself, also the direct path of the protection bans: no pacing, but the quota counts it.
    void SendLine(std::string_view text, bool echo);

    // Charges made elsewhere (entering chat, direct bans, the clan invite).
    void chargeCredit(int32_t units) override;
    // The credit drains from now on (logon passed, first channel).
    void resetCreditTick() override { creditTick_ = d_.clock.tickCount(); }
    // Step 1 of RequiredDelay at another rate: the flood tick drains at 14 + 6 x FloodMode ms a unit.
    void drainCredit(int32_t msPerUnit) override;
    // Moves the queue up when its head is free and a line stands behind it.
    void freeBlankHead() override;
    [[nodiscard]] int32_t sendCredit() const override { return sendCredit_; }

    // Every error event (id 19) of the server: its quota texts switch the limiter on and requeue the line
    // that was dropped.
    void onServerError(std::string_view text) override;
    // Every information event: the server's welcome and version lines tell what kind of server it is.
    void onServerInfo(std::string_view text) override;
    // Whether the server's quota alone paces the lines now (the profile's `pacing`, or `auto` on a server
    // that has shown a quota of its own); the credit is still kept, but holds nothing back.
    [[nodiscard]] bool quotaPacing() const;
    // The quota in force: the profile's keys, completed by the stock values once the server has shown its
    // quota or the quota paces the lines.
    [[nodiscard]] QuotaSettings quota() const;

    [[nodiscard]] const std::array<QueueSlot, kSlots>& lineSlots() const { return queue_; }
    [[nodiscard]] const std::array<std::string, kBanSlots>& banSlots() const { return bans_; }

  private:
    // Where the last line sent came from, so a line the server dropped goes back where it stood.
    enum class Origin { Line, Ban, Direct };
    enum class BanStep { None, Sent, CreditWait, QuotaWait };
    struct LastSent {
        std::string text;
        int16_t priority = 0;
        Origin origin = Origin::Direct;
        bool mayRequeue = true;  // a line goes back once
    };

    // Runs `step` unless a drain is already running, in which case that drain looks again.
    template <typename Step>
    void guarded(Step step);
    void drainLoop();
    [[nodiscard]] BanStep sendNextBan();
    void insertAt(size_t slot, std::string text, int16_t priority);
    [[nodiscard]] bool insertLine(std::string text, int16_t priority);
    void splitHead();
    void popQueue();
    void removeSlot(size_t slot);
    void removeBan(size_t slot);
    void clearLineQueue();
    void burstAccounting(bool withReset);
    void countLoadSend(std::string_view notice);
    void needWait(int32_t ms);
    void settleTimer();
    void sendLine(std::string_view text, bool echo, Origin origin, int16_t priority);
    // The quota's wait for a line, or 0; a line that alone reaches the limit is not held.
    [[nodiscard]] int32_t quotaWait(size_t length) const;
    void requeueDropped();
    // Notes a server text that shows the open family; under `auto` the quota's pacing starts, said once
    // (true then).
    [[nodiscard]] bool noticeServer(std::string_view text);
    // Puts a ban before every queued one; the last of a full ban queue moves to the line queue.
    void pushBanFront(std::string line);
    void addCredit(int64_t units);

    Deps d_;
    std::array<QueueSlot, kSlots> queue_{};
    std::array<std::string, kBanSlots> bans_{};

    int32_t sendCredit_ = 0;
    uint32_t creditTick_ = 0;
    int32_t burstCount_ = 0;
    uint32_t burstTick_ = 0;
    bool burstWindowOpen_ = false;  // no window before the first line
    int32_t loadSendCount_ = 0;
    bool loadMode_ = false;

    QuotaLimiter limiter_;
    bool quotaFound_ = false;  // the server told us it counts lines
    bool openFamily_ = false;  // the server showed itself to be of the family that keeps its own quota
    std::optional<LastSent> lastSent_;
    std::string lastRequeued_;  // while it is being sent again, a second drop does not requeue it

    std::unique_ptr<Timer> TimerQ_;
    bool stopped_ = false;
    bool draining_ = false;
    bool drainAgain_ = false;
    std::optional<int32_t> nextWait_;  // the shortest wait found while draining
};

}  // namespace quarvel
