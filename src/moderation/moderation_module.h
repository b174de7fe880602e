// The moderation subsystem facing the rest of the bot: the stored lists in the lifecycle, the join
// screening and flood checks the chat event handlers call, the server's ban notices, the channel password
// and sweeps, and the whole-channel checks of the roster.
#pragma once

#include <memory>
#include <string>

#include "channel/channel_list.h"
#include "channel/channel_state.h"
#include "channel/later_subsystems.h"
#include "channel/protection_queue.h"
#include "channel/roster_checks.h"
#include "core/bot_config.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/module.h"
#include "core/ports/clock.h"
#include "core/ports/timers.h"
#include "moderation/channel_password.h"
#include "moderation/channel_sweep.h"
#include "moderation/flood_guard.h"
#include "moderation/join_screen.h"
#include "moderation/stored_lists.h"
#include "users/user_access.h"

namespace quarvel {

class ModerationModule final : public Module, public Moderation, public RosterChecks {
  public:
    struct Deps {
        Timers& timers;
        const Clock& clock;
        Console& console;
        const BotSettings& settings;
        const BotConfig& config;
        ChatState& chat;
        ChannelState& channel;  // the designated heir
        ProtectionQueue& queue;
        ChannelList& roster;
        StoredLists& lists;
        const UserAccess& users;
    };
    explicit ModerationModule(const Deps& deps);

    // Start-up and reload: the safelist, then the shitlist and the tagbans.
    void load() override;
    void save(const SaveMode& mode) override;
    // The flood tick, the password countdowns, the timed bans.
    void everySecond() override;
    void stop() override;

    [[nodiscard]] StoredLists& lists() { return d_.lists; }
    [[nodiscard]] FloodGuard& flood() { return flood_; }
    [[nodiscard]] PasswordGuard& password() { return password_; }
    [[nodiscard]] ChannelSweep& sweep() { return sweep_; }
    [[nodiscard]] JoinScreen& screen() { return screen_; }

    // Moderation
    void PreScreenJoin(const std::string& rawName, const std::string& name) override {
        screen_.PreScreenJoin(rawName, name);
    }
    void ScreenBots(const std::string& name, int32_t ping, uint32_t flags) override {
        screen_.ScreenBots(name, ping, flags);
    }
    ScreenedJoin ScreenJoin(const std::string& name, uint32_t flags, int32_t ping,
                            const std::string& statstring) override {
        return screen_.ScreenJoin(name, flags, ping, statstring);
    }
    [[nodiscard]] bool JoinOpen() const override { return screen_.JoinOpen(); }
    void setJoinOpen(bool open) override { screen_.setJoinOpen(open); }
    [[nodiscard]] bool SpamDrop() const override { return flood_.SpamDrop(); }
    [[nodiscard]] bool RejoinDrop() const override { return flood_.RejoinDrop(); }
    void FastTalkCheck(const std::string& name) override { (void)flood_.FastTalkCheck(name); }
    void RepeatCheck(const std::string& name, const std::string& text) override {
        (void)flood_.RepeatCheck(name, text);
    }
    void SpamCheck(const std::string& name) override { (void)flood_.SpamCheck(name); }
    void FastJoinLeave(const std::string& name) override { flood_.FastJoinLeave(name); }
    [[nodiscard]] bool floodFiltered(const std::string& name) const override {
        return flood_.floodFiltered(name);
    }
    [[nodiscard]] bool rejoinFiltered(const std::string& name) override {
        return flood_.rejoinFiltered(name);
    }
    void ProtectBan(const std::string& name, const std::string& reason, bool queueIfBusy) override {
        flood_.ProtectBan(name, reason, queueIfBusy);
    }
    [[nodiscard]] bool IsOnSafelist(const std::string& name) const override {
        return d_.lists.IsOnSafelist(name);
    }
    void HandleBanInfo(const std::string& text) override;

    // RosterChecks
    void BotCheck(const std::string& name, int32_t ping, uint32_t flags) override {
        (void)flood_.BotCheck(name, ping, flags);
    }
    void CheckShitlist(const std::string& name) override { (void)screen_.CheckShitlist(name); }
    void LockdownCheck(const std::string& name) override { screen_.LockdownCheck(name); }

    // The auto-ban list and the roster's mark forget a user.
    void RemoveFromAutoBanList(const std::string& name);

  private:
    Deps d_;
    FloodGuard flood_;
    PasswordGuard password_;
    ChannelSweep sweep_;
    JoinScreen screen_;
};

}  // namespace quarvel
