// The logon object: from an open chat socket to a seat in a channel, and the parser of every BNCS packet.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bnet/auth_check.h"
#include "bnet/bncs_decode.h"
#include "bnet/chat_events.h"
#include "bnet/connection_control.h"
#include "bnet/logon_attempt.h"
#include "bnet/logon_state.h"
#include "bnet/packet.h"
#include "bnet/packet_writer.h"
#include "bnet/session_events.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "core/ports/desktop.h"
#include "core/ports/transport.h"
#include "keyhash/keyhash_library.h"

namespace quarvel {

class TCPConnection {
  public:
    struct Deps {
        const LogonAttempt& attempt;
        LogonState& logon;
        ChatState& chat;
        Console& console;
        Transport& bnet;
        keyhash::KeyHashLibrary& keys;
        AuthCheck& auth;
        ConnectionControl& control;
        const Clock& clock;
        Desktop& desktop;
        ChatEventHandler& events;
        SessionEvents& session;
    };
    explicit TCPConnection(const Deps& deps);
    ~TCPConnection() { *alive_ = false; }
    TCPConnection(const TCPConnection&) = delete;
    TCPConnection& operator=(const TCPConnection&) = delete;

    void SendHeader();
    void Send0x50();
    // Exactly one received BNCS packet, header included. Its fields are all read before anything is done,
    // so a packet missing one is reported and changes nothing.
    void ParseBNET(std::string_view packet);
    void SendStandardLogon();
    void SendCreateAccount();
    void SendAuthLogon();
    void SendAuthCreate();
    void RegisterEmail(std::string_view address);
    // The empty 0x00 of the keep-alive.
    void SendKeepAlive();
    // One chat line or slash command, only while in chat.
    void Send(std::string_view text);
    // SID_JOINCHANNEL with flags 2 and SID_LEAVECHAT, straight to the socket (not through the queue);
    // nothing goes out on a closed socket.
    void JoinChannel(std::string_view channel);
    void LeaveChat();
    // Frees the NLS context, if one is open.
    void freeNls();

  private:
    // What a decoded packet does; returns whether the packet was one the bot knows.
    using Action = std::function<bool()>;
    // Reads the packet's fields; an empty action for a packet the connection does not decode.
    [[nodiscard]] Action decode(uint8_t id, Packet& p);
    bool onAuthCheckResult(const AuthCheckResult& r);
    bool onLogonResult(const ResultText& r);
    bool onCreateResult(const ResultText& r);
    bool onNlsLogonResult(const NlsLogonResult& r);
    bool onNlsProofResult(const ResultText& r);
    bool onNlsCreateResult(uint32_t result);
    void onAuthInfo(const AuthInfo& info);
    void onEnterChat(const EnterChat& e);
    void onChatEvent(const ChatEvent& e);
    bool otherPacket(uint8_t id, std::string_view body);
    // False when the session ended while the modules heard of it.
    [[nodiscard]] bool enterChat();
    void askForEmail();
    void sendBncs(uint8_t id, const PacketWriter& body);
    // A logon step that the server must answer; the connection manager times the answer.
    void sendLogonStep(uint8_t id, const PacketWriter& body);
    void sendNull();
    void onServerNull();

    const LogonAttempt& attempt_;
    LogonState& logon_;
    ChatState& chat_;
    Console& console_;
    Transport& bnet_;
    keyhash::KeyHashLibrary& keys_;
    AuthCheck& auth_;
    ConnectionControl& control_;
    const Clock& clock_;
    Desktop& desktop_;
    ChatEventHandler& events_;
    SessionEvents& session_;
    // When this session last sent a 0x00: servers of the open family echo every one, so a 0x00 soon after
    // it is not answered.
    struct NullSent {
        uint32_t session = 0;
        uint32_t tick = 0;
    };
    std::optional<NullSent> lastNull_;
    // Answers of non-modal boxes may come after this object is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quarvel
