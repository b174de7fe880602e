// The logon object: from an open chat socket to a seat in a channel, and the parser of every BNCS packet.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bnet/auth_check.h"
#include "bnet/chat_events.h"
#include "bnet/connection_control.h"
#include "bnet/logon_state.h"
#include "bnet/packet.h"
#include "bnet/packet_buffer.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/clock.h"
#include "core/ports/desktop.h"
#include "core/ports/transport.h"
#include "keyhash/keyhash_library.h"

namespace quarvel {

// Hooks of the subsystems above the logon; unset ones are skipped.
struct LogonHooks {
    // A Warcraft III logon creates the clan object, any other drops it.
    std::function<void(bool warcraft3)> clanObject;
    // Clan packets: returns whether the packet was one it handled.
    std::function<bool(Packet& reader, uint8_t id)> ParseClanInfo;
    // Entering chat restarts the outgoing queue's flood credit.
    std::function<void()> resetQueueCredit;
    // A logon passed: the reconnect watchdog takes over again.
    std::function<void()> rearmWatchdog;
};

class TCPConnection {
  public:
    TCPConnection(LogonState& logon, ChatState& chat, Console& console, PacketBuffer& packets,
                  keyhash::KeyHashLibrary& keys, AuthCheck& auth, ConnectionControl& control,
                  const Clock& clock, Desktop& desktop, Transport& bnet);
    ~TCPConnection() { *alive_ = false; }
    TCPConnection(const TCPConnection&) = delete;
    TCPConnection& operator=(const TCPConnection&) = delete;

    void setChatEventHandler(ChatEventHandler* handler) { events_ = handler; }
    LogonHooks& hooks() { return hooks_; }

    void SendHeader();
    void Send0x50();
    // One received BNCS packet (several laid end to end are taken in turn).
    void ParseBNET(std::string_view data);
    void SendStandardLogon();
    void SendCreateAccount();
    void SendAuthLogon();
    void SendAuthCreate();
    void RegisterEmail(std::string_view address);
    // One chat line or slash command, only while in chat.
    void Send(std::string_view text);
    // Frees the NLS context, if one is open.
    void freeNls();

  private:
    // Returns whether the packet was handled.
    bool handle(uint8_t id, Packet& p);
    bool onAuthCheckResult(Packet& p);
    bool onLogonResult(Packet& p);
    bool onCreateResult(Packet& p);
    bool onNlsLogonResult(Packet& p);
    bool onNlsProofResult(Packet& p);
    bool onNlsCreateResult(Packet& p);
    void onChatEvent(Packet& p);
    void enterChat();
    void askForEmail();
    void reportUnknown(uint8_t id, std::string_view packet);
    void reportError(long number, std::string_view description, std::string_view packet);

    LogonState& logon_;
    ChatState& chat_;
    Console& console_;
    PacketBuffer& packets_;
    keyhash::KeyHashLibrary& keys_;
    AuthCheck& auth_;
    ConnectionControl& control_;
    const Clock& clock_;
    Desktop& desktop_;
    Transport& bnet_;
    ChatEventHandler* events_ = nullptr;
    LogonHooks hooks_;
    unsigned logonSerial_ = 0;  // one per authentication info sent: ties late answers to their logon
    // Answers of non-modal boxes may come after this object is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quarvel
