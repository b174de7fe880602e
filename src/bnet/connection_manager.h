// The two sockets of the bot: the chat connection (direct or through a SOCKS4 proxy) and the BNLS
// connection, their events, the reconnect timer with its waits, and the orderly disconnect.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "bnet/auth_check.h"
#include "bnet/chat_connection.h"
#include "bnet/chat_events.h"
#include "bnet/connection_control.h"
#include "bnet/connection_facts.h"
#include "bnet/logon_attempt.h"
#include "bnet/logon_state.h"
#include "bnet/reconnect_policy.h"
#include "bnet/session_events.h"
#include "bnet/stream_cutter.h"
#include "bnet/tcp_connection.h"
#include "core/bot_config.h"
#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/module.h"
#include "core/ports/async_call.h"
#include "core/ports/clock.h"
#include "core/ports/desktop.h"
#include "core/ports/host_lookup.h"
#include "core/ports/timers.h"
#include "core/ports/transport.h"
#include "keyhash/keyhash_library.h"

namespace quarvel {

class ConnectionManager : public ConnectionControl,
                          public ConnectionFacts,
                          public ChatConnection,
                          public Module {
  public:
    static constexpr uint16_t kBnetPort = 6112;
    static constexpr uint16_t kBnlsPort = 9367;
    static constexpr uint16_t kDefaultProxyPort = 1080;

    struct Deps {
        Transport& bnet;
        Transport& bnls;
        Timers& timers;
        const Clock& clock;
        Console& console;
        Desktop& desktop;
        const BotSettings& settings;
        const BotConfig& config;
        ChatState& chat;
        keyhash::KeyHashLibrary& keys;
        const BotFolder& folder;
        HostLookup& hostLookup;
        ChatEventHandler& events;
        SessionEvents& session;
    };
    explicit ConnectionManager(const Deps& deps);
    ~ConnectionManager() override;

    // Starts a new connection attempt from the profile and settings as they are now.
    void Connect();
    // Opens the chat socket, directly or through the proxy.
    void startBNCS();
    // The owner's disconnect: no reconnect follows.
    void DisconnectByCommand();
    // The start-up auto-connect enables the reconnect timer after Connect.
    void enableReconnectTimer() { apply(ReconnectInput::Resume); }

    // ConnectionControl
    void Disconnect() override;
    void startBNCSIfIdle() override;
    void closeBnls() override;
    void closeBnet() override;
    void disableReconnect() override { apply(ReconnectInput::Stop); }
    void KeyInUse() override;
    void setIpBanned() override { apply(ReconnectInput::FloodDisconnect); }
    void logonPassed() override { apply(ReconnectInput::LogonPassed); }
    void awaitLogonAnswer(bool waiting) override;

    // A logon step the server leaves unanswered this long ends the attempt.
    static constexpr uint32_t kLogonAnswerMs = 30000;

    // ChatConnection
    void Send(std::string_view line) override { tcp_.Send(line); }
    [[nodiscard]] const Product& product() const override { return *attempt_.product; }

    // Module: the keep-alive once a minute; nothing goes out while disconnected.
    void everyMinute() override;

    TCPConnection& tcp() { return tcp_; }
    AuthCheck& auth() { return auth_; }
    LogonState& logon() { return logon_; }
    // What the running (or last) attempt started from.
    [[nodiscard]] const LogonAttempt& attempt() const override { return attempt_; }
    // The connection number chat events carry; a dispatcher drops events of an ended session.
    [[nodiscard]] uint32_t session() const override { return logon_.session; }
    [[nodiscard]] uint32_t ConnectStartTick() const override { return connectStartTick_; }
    [[nodiscard]] int ReconnectWaitTicks() const { return reconnect_.minutesLeft; }
    [[nodiscard]] bool ipBanned() const { return reconnect_.ipBanned; }
    [[nodiscard]] const ReconnectState& reconnectState() const { return reconnect_; }
    // Bytes of an incomplete chat packet held back until the rest arrives.
    [[nodiscard]] std::size_t bufferedChatBytes() const { return cutter_.buffered(); }

    // Tests point the sockets at loopback servers.
    void setPorts(uint16_t bnetPort, uint16_t bnlsPort) {
        bnetPort_ = bnetPort;
        bnlsPort_ = bnlsPort;
    }

  private:
    void onBnetConnected();
    void onBnetData(std::string_view bytes);
    void onBnetClosed();
    void onBnetError(int number, const std::string& description);
    void onBnlsConnected();
    void onBnlsClosed();
    void onBnlsError(int number, const std::string& description);
    void onTimer1();
    void onLogonAnswerLate();
    void onSocksReply(std::string_view bytes);
    void onProxyTarget(std::optional<Ipv4Address> address);
    [[nodiscard]] bool startAttempt(const LogonAttempt& next);
    void resetLogon();
    void endSession();
    void feedCutter(std::string_view bytes);
    void connectionLost();
    void setTitle(const std::string& title);
    // Runs the reconnect policy and sets the timer to its answer.
    ReconnectStep apply(ReconnectInput input);
    [[nodiscard]] uint16_t proxyPort() const;

    Deps d_;
    LogonAttempt attempt_;
    LogonState logon_;
    AuthCheck auth_;
    TCPConnection tcp_;
    BnetStreamCutter cutter_;
    std::unique_ptr<Timer> Timer1_;
    std::unique_ptr<Timer> logonAnswer_;
    ReconnectState reconnect_;
    AsyncCall proxyLookup_;

    uint16_t bnetPort_ = kBnetPort;
    uint16_t bnlsPort_ = kBnlsPort;
    uint32_t connectStartTick_ = 0;
    bool sessionOpen_ = false;   // an attempt started and its end not yet announced
    bool socksPending_ = false;  // waiting for the proxy's 8-byte reply
    std::string socksReply_;
    Ipv4Address serverAddress_{};
};

}  // namespace quarvel
