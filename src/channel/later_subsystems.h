// What the chat event handlers ask of subsystems that sit beside or above the channel: one small interface
// each, passed in by the Bot. Until a subsystem is built its explicitly named do-nothing implementation
// stands in, and the handlers behave as if the feature were switched off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "users/chat_sightings.h"

namespace quarvel {

// The outcome of the join screening: the join was dropped (the roster keeps the bare data and nothing is
// shown), or it goes on with its display text and the decoded statstring.
struct ScreenedJoin {
    bool dropped = false;
    std::string product;  // readable product code
    std::string display;  // statstring text with the flag tags
    std::string tier, race, clan;
};

// Join screening, flood and bot detection, the ban notices of the server.
class Moderation {
  public:
    virtual ~Moderation() = default;
    // Packet path, before the join handler: may ban at once, opens or closes the join.
    virtual void PreScreenJoin(const std::string& rawName, const std::string& name) = 0;
    // The join handler's first step, the bot check; the heir designation follows it, then the rest of the
    // screening.
    virtual void ScreenBots(const std::string& name, int32_t ping, uint32_t flags) = 0;
    virtual ScreenedJoin ScreenJoin(const std::string& name, uint32_t flags, int32_t ping,
                                    const std::string& statstring) = 0;
    [[nodiscard]] virtual bool JoinOpen() const = 0;
    virtual void setJoinOpen(bool open) = 0;

    [[nodiscard]] virtual bool SpamDrop() const = 0;
    [[nodiscard]] virtual bool RejoinDrop() const = 0;
    virtual void FastTalkCheck(const std::string& name) = 0;
    virtual void RepeatCheck(const std::string& name, const std::string& text) = 0;
    virtual void SpamCheck(const std::string& name) = 0;
    virtual void FastJoinLeave(const std::string& name) = 0;
    // The user who joined last speaks (or leaves) within FloodFilterDelay: shown nowhere.
    [[nodiscard]] virtual bool floodFiltered(const std::string& name) const = 0;
    // The rejoin flood filter of the join handler.
    [[nodiscard]] virtual bool rejoinFiltered(const std::string& name) = 0;
    virtual void ProtectBan(const std::string& name, const std::string& reason, bool queueIfBusy) = 0;
    [[nodiscard]] virtual bool IsOnSafelist(const std::string& name) const = 0;
    // One information line of the server: bans, unbans, the designated heir, a running sweep.
    virtual void HandleBanInfo(const std::string& text) = 0;
};

class ChannelPassword {
  public:
    virtual ~ChannelPassword() = default;
    virtual void PassWhisper(const std::string& text, const std::string& name) = 0;
    virtual void PassLeave(const std::string& name) = 0;
};

class CommandParser {
  public:
    virtual ~CommandParser() = default;
    virtual void ParseCommand(const std::string& text, const std::string& speaker, bool fromConsole) = 0;
    // The line as the console, the log and forwards may show it: the argument of a command that takes a
    // password or a key is "********".
    [[nodiscard]] virtual std::string maskSecrets(const std::string& text) const { return text; }
    // A line the bot itself sent, as the console may show it: the channel password, the account password
    // and the CD-keys read "********" too.
    [[nodiscard]] virtual std::string maskOwnLine(const std::string& text) const { return maskSecrets(text); }
};

using ScriptArg = std::variant<std::string, int64_t, bool>;

class ScriptEvents {
  public:
    virtual ~ScriptEvents() = default;
    virtual void raise(std::string_view event, const std::vector<ScriptArg>& args) = 0;
    // Event_UserJoins: the join as the scripts leave it (a script returning True closes it).
    [[nodiscard]] virtual bool raiseUserJoins(const std::vector<ScriptArg>& args, bool joinOpen) = 0;
    // The BotFlags property of the script object.
    virtual void setBotFlags(uint32_t flags) = 0;
};

// The rock-paper-scissors whisper codes.
class GameWhispers {
  public:
    virtual ~GameWhispers() = default;
    // Whether the whisper's whole text was a game code, now handled (the dispatcher shows and parses
    // nothing more of it).
    [[nodiscard]] virtual bool handleWhisper(const std::string& name, const std::string& text) = 0;
};

// What the clan knows of the bot, and the rank greetings.
class ClanView {
  public:
    virtual ~ClanView() = default;
    [[nodiscard]] virtual bool amLeader() const = 0;
    [[nodiscard]] virtual std::string clanTag() const = 0;
};

class RankGreetings {
  public:
    virtual ~RankGreetings() = default;
    // The greet text of the user's rank, when the rank table has one.
    [[nodiscard]] virtual std::optional<std::string> rankGreeting(const std::string& name) const = 0;
};

// --- Stand-ins until each subsystem lands ---

// Join screening that lets everyone in with the display text built from the statstring and flags.
class NoModerationYet : public Moderation {
  public:
    void PreScreenJoin(const std::string&, const std::string&) override { joinOpen_ = true; }
    void ScreenBots(const std::string&, int32_t, uint32_t) override {}
    ScreenedJoin ScreenJoin(const std::string& name, uint32_t flags, int32_t ping,
                            const std::string& statstring) override;
    [[nodiscard]] bool JoinOpen() const override { return joinOpen_; }
    void setJoinOpen(bool open) override { joinOpen_ = open; }
    [[nodiscard]] bool SpamDrop() const override { return false; }
    [[nodiscard]] bool RejoinDrop() const override { return false; }
    void FastTalkCheck(const std::string&) override {}
    void RepeatCheck(const std::string&, const std::string&) override {}
    void SpamCheck(const std::string&) override {}
    void FastJoinLeave(const std::string&) override {}
    [[nodiscard]] bool floodFiltered(const std::string&) const override { return false; }
    [[nodiscard]] bool rejoinFiltered(const std::string&) override { return false; }
    void ProtectBan(const std::string&, const std::string&, bool) override {}
    [[nodiscard]] bool IsOnSafelist(const std::string&) const override { return false; }
    void HandleBanInfo(const std::string&) override {}

  private:
    bool joinOpen_ = true;
};

class NoChannelPasswordYet : public ChannelPassword {
  public:
    void PassWhisper(const std::string&, const std::string&) override {}
    void PassLeave(const std::string&) override {}
};

class NoScriptEventsYet : public ScriptEvents {
  public:
    void raise(std::string_view, const std::vector<ScriptArg>&) override {}
    [[nodiscard]] bool raiseUserJoins(const std::vector<ScriptArg>&, bool joinOpen) override {
        return joinOpen;
    }
    void setBotFlags(uint32_t) override {}
};

class NoClanYet : public ClanView {
  public:
    [[nodiscard]] bool amLeader() const override { return false; }
    [[nodiscard]] std::string clanTag() const override { return {}; }
};

class NoRanksYet : public RankGreetings {
  public:
    [[nodiscard]] std::optional<std::string> rankGreeting(const std::string&) const override {
        return std::nullopt;
    }
};

// The display text of a joining user: the statstring's text followed by "[Squelched]", "[Ops]",
// "[UDP Plug]" and "[Blizz Rep]" for flags 0x20, 0x02, 0x10 and 0x01, in that order, without separators.
[[nodiscard]] std::string withFlagTags(std::string display, uint32_t flags);

}  // namespace quarvel
