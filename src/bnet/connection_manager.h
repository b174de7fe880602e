// The two sockets of the bot: the chat connection (direct or through a SOCKS4 proxy) and the BNLS
// connection, their events, the reconnect timer with its waits, and the orderly disconnect.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "bnet/auth_check.h"
#include "bnet/connection_control.h"
#include "bnet/logon_state.h"
#include "bnet/packet_buffer.h"
#include "bnet/stream_cutter.h"
#include "bnet/tcp_connection.h"
#include "core/bot_config.h"
#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "core/ports/desktop.h"
#include "core/ports/timers.h"
#include "core/ports/transport.h"
#include "keyhash/keyhash_library.h"

namespace quarvel {

// Work of the subsystems above the connection; unset ones are skipped.
struct ConnectionHooks {
    std::function<void()> clearViews;  // channel and clan list views
    std::function<void()> dropClan;    // the clan object
    std::function<void()> emptyRoster;
    std::function<void(const std::string&)> setChannelLabel;
};

// Looks up an IPv4 address for a host name or dotted address and answers through `done`, now or later on
// the event loop (never blocking it); nullopt when there is none.
using Ipv4Address = std::optional<std::array<uint8_t, 4>>;
using Ipv4Resolver = std::function<void(const std::string& host, std::function<void(Ipv4Address)> done)>;
// Dotted addresses only; the program installs a resolver that asks the name service.
void numericIpv4(const std::string& host, std::function<void(Ipv4Address)> done);

class ConnectionManager : public ConnectionControl {
  public:
    static constexpr uint16_t kBnetPort = 6112;
    static constexpr uint16_t kBnlsPort = 9367;

    struct Deps {
        Transport& bnet;
        Transport& bnls;
        Timers& timers;
        const Clock& clock;
        Console& console;
        Desktop& desktop;
        BotSettings& settings;
        BotConfig& config;
        ChatState& chat;
        PacketBuffer& packets;
        keyhash::KeyHashLibrary& keys;
        const BotFolder& folder;
    };
    explicit ConnectionManager(const Deps& deps);
    ~ConnectionManager() override;

    // Starts a new connection attempt.
    void Connect();
    // False when the chat connection could not even be started (a proxy target without an address).
    bool startBNCS();
    // The owner's disconnect: no reconnect follows.
    void DisconnectByCommand();
    // The start-up auto-connect enables the reconnect timer after Connect.
    void enableReconnectTimer() { Timer1_->setEnabled(true); }

    // ConnectionControl
    void Disconnect() override;
    void startBNCSIfIdle() override;
    void closeBnls() override;
    void closeBnet() override;
    void disableReconnect() override { Timer1_->setEnabled(false); }
    void KeyInUse() override;
    void setIpBanned() override { ipBanned_ = true; }

    TCPConnection& tcp() { return tcp_; }
    AuthCheck& auth() { return auth_; }
    LogonState& logon() { return logon_; }
    ConnectionHooks& hooks() { return hooks_; }
    [[nodiscard]] uint32_t ConnectStartTick() const { return connectStartTick_; }
    [[nodiscard]] int ReconnectWaitTicks() const { return reconnectWaitTicks_; }
    [[nodiscard]] bool ipBanned() const { return ipBanned_; }

    // Tests point the sockets at loopback servers and resolve names without a network.
    void setPorts(uint16_t bnetPort, uint16_t bnlsPort) {
        bnetPort_ = bnetPort;
        bnlsPort_ = bnlsPort;
    }
    void setResolver(Ipv4Resolver resolver) { resolve_ = std::move(resolver); }

  private:
    void onBnetConnected();
    void onBnetData(std::string_view bytes);
    void onBnetClosed();
    void onBnetError(int number, const std::string& description);
    void onBnlsConnected();
    void onBnlsClosed();
    void onBnlsError(int number, const std::string& description);
    void onTimer1();
    void onSocksReply(std::string_view bytes);
    void onProxyTarget(unsigned attempt, Ipv4Address address);
    void resetLogon();
    void feedCutter(std::string_view bytes);
    void connectionLost();
    void setTitle(const std::string& title);
    [[nodiscard]] bool proxyMode() const { return d_.settings.UseProxy; }

    Deps d_;
    LogonState logon_;
    AuthCheck auth_;
    TCPConnection tcp_;
    BnetStreamCutter cutter_;
    ConnectionHooks hooks_;
    Ipv4Resolver resolve_ = numericIpv4;
    std::unique_ptr<Timer> Timer1_;

    uint16_t bnetPort_ = kBnetPort;
    uint16_t bnlsPort_ = kBnlsPort;
    uint32_t connectStartTick_ = 0;
    int reconnectWaitTicks_ = 0;
    bool ipBanned_ = false;
    bool quickRetried_ = false;  // a quick retry was used with no chat data since
    bool socksPending_ = false;  // waiting for the proxy's 8-byte reply
    std::string socksReply_;
    std::array<uint8_t, 4> serverAddress_{};
    unsigned attempt_ = 0;           // bumped whenever the chat socket starts over; late lookups are dropped
    bool resolving_ = false;         // inside the resolver call
    bool resolveFailedNow_ = false;  // the resolver refused at once
};

}  // namespace quarvel
