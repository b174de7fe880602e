/*
 * Drives one BNCS connection: it sends the bare protocol byte and 0x50, then ParseBNET checks each
 * received frame, has decode read all of a packet's fields into an Action closure, and only then
 * runs it. A packet too short for its fields is therefore reported before it changes any state.
 * Handlers that call into the modules through callUpward copy logon_.session first, because a
 * module may end the session meanwhile. The keep-alive 0x00 and the suppression of its echo share
 * lastNull_, and askForEmail ties its late answer to alive_ and the session.
 */
#include "bnet/tcp_connection.h"

#include "bnet/packet_report.h"
#include "bnet/upward_call.h"
#include "core/colors.h"

namespace quarvel {
namespace {

using namespace colors;

constexpr std::size_t kHeader = 4;
// A server 0x00 this soon after the bot's own is its echo, and the bot answers no more often than this.
constexpr uint32_t kNullQuietMs = 10000;

// The answers that end the wait armed by sendLogonStep; ParseBNET clears it only after such a
// packet decoded without error.
bool isLogonAnswer(uint8_t id) { return id == 0x3A || id == 0x3D || id == 0x52 || id == 0x53 || id == 0x54; }

bool isRelayedChatEvent(uint32_t id) {
    switch (static_cast<ChatEventId>(id)) {
        case ChatEventId::UserInChannel:
        case ChatEventId::UserJoins:
        case ChatEventId::UserLeaves:
        case ChatEventId::WhisperReceived:
        case ChatEventId::UserTalks:
        case ChatEventId::Broadcast:
        case ChatEventId::ChannelEntered:
        case ChatEventId::FlagsChanged:
        case ChatEventId::WhisperSent:
        case ChatEventId::Information:
        case ChatEventId::Error:
        case ChatEventId::Emote:
            return true;
        default:
            return false;  // other events are read and ignored
    }
}

}  // namespace

TCPConnection::TCPConnection(const Deps& d)
    : attempt_(d.attempt),
      logon_(d.logon),
      chat_(d.chat),
      console_(d.console),
      bnet_(d.bnet),
      keys_(d.keys),
      auth_(d.auth),
      control_(d.control),
      clock_(d.clock),
      desktop_(d.desktop),
      events_(d.events),
      session_(d.session) {}

void TCPConnection::sendBncs(uint8_t id, const PacketWriter& body) { (void)sendBNCS(bnet_, id, body); }

void TCPConnection::sendLogonStep(uint8_t id, const PacketWriter& body) {
    sendBncs(id, body);
    control_.awaitLogonAnswer(true);
}

void TCPConnection::SendKeepAlive() {
    if (bnet_.state() == SocketState::Connected) sendNull();
}

void TCPConnection::sendNull() {
    sendBncs(0x00, {});
    // Session and tick let onServerNull recognise the echo of this very packet.
    lastNull_ = NullSent{logon_.session, clock_.tickCount()};
}

// The open server family answers every client 0x00 with one: answering that echo would loop for as long
// as the connection lasts.
void TCPConnection::onServerNull() {
    // Unsigned subtraction survives a tick wrap: sent at 0xFFFFFF00 and read at 0x100 gives 0x200,
    // 512 ms, so it is still the echo. A 0x00 from an earlier session never silences this one.
    if (lastNull_ && lastNull_->session == logon_.session &&
        clock_.tickCount() - lastNull_->tick < kNullQuietMs)
        return;
    sendNull();
}

void TCPConnection::SendHeader() {
    // The protocol byte goes out bare, before any framed packet.
    if (bnet_.state() == SocketState::Connected) bnet_.send(std::string_view("\x01", 1));
}

// 0x50: DWORD protocol, platform, product, version byte, product language, local address, time-zone
// bias, locale, language; NT country abbreviation; NT country.
void TCPConnection::Send0x50() {
    const uint32_t verByte = auth_.GetVerByte();
    PacketWriter info;
    info.dword(0).bytes("68XI").bytes(attempt_.productCode).dword(verByte);
    // The five zero DWORDs fill product language through language of the layout above.
    for (int i = 0; i < 5; ++i) info.dword(0);
    info.ntString("USA").ntString("United States");
    sendBncs(0x50, info);
    // With spoof on, 0x25 with value 0 goes out unasked, and the 0x25 case of decode then stops
    // echoing the server's own.
    if (attempt_.spoof) sendBncs(0x25, PacketWriter().dword(0));
    callUpward(console_, [&] { session_.logonStarted(*attempt_.product); });
}

void TCPConnection::ParseBNET(std::string_view packet) {
    // Only a frame whose first byte is 0xFF and whose length field equals the whole size passes: a
    // 10-byte packet claiming 12 is dropped here.
    const bool framed = packet.size() >= kHeader && static_cast<uint8_t>(packet[0]) == 0xFF &&
                        (static_cast<uint8_t>(packet[2]) |
                         static_cast<std::size_t>(static_cast<uint8_t>(packet[3])) << 8) == packet.size();
    if (!framed) {
        console_.AddChat("Error: Invalid Battle.Net packet received, ignoring...", Orange);
        return;
    }
    const auto id = static_cast<uint8_t>(packet[1]);
    // A field the body lacks ends decode with PacketOverflowError, caught below, before any action
    // has run.
    Packet body = Packet::strict(packet.substr(kHeader));
    Action act;
    try {
        act = decode(id, body);
    } catch (const PacketOverflowError& e) {
        reportPacketError(console_, e.number(), e.description(), packet, isSecretBncsPacket(id));
        return;
    }
    // Cleared only after a clean decode, so a malformed logon answer leaves the wait running.
    if (isLogonAnswer(id)) control_.awaitLogonAnswer(false);
    // An id decode does not know goes raw to the modules; if they decline it too, it is reported
    // as unknown.
    const bool known = act ? act() : otherPacket(id, packet.substr(kHeader));
    if (!known) reportUnknownBncs(console_, id, packet);
}

bool TCPConnection::otherPacket(uint8_t id, std::string_view body) {
    bool handled = false;
    Packet reader(body);
    // If the module throws a std::exception, callUpward logs it and handled stays false, so
    // outside rethrow builds the packet is also reported as unknown.
    callUpward(console_, [&] { handled = session_.otherPacket(id, reader); });
    return handled;
}

TCPConnection::Action TCPConnection::decode(uint8_t id, Packet& p) {
    // Shared by ignored ids: returning true keeps them out of the unknown-packet report.
    const auto done = [] { return true; };
    switch (id) {
        case 0x00:
            return [this] {
                onServerNull();
                return true;
            };
        case 0x0F:
            // The decode call sits in the capture, so it runs inside decode and throws before any
            // closure exists.
            return [this, e = decodeChatEvent(p)] {
                onChatEvent(e);
                return true;
            };
        case 0x13:
            return [this] {
                console_.AddChat("BNET: You have been disconnected for flooding", Orange);
                control_.setIpBanned();
                return true;
            };
        case 0x15:
        case 0x2D:
        case 0x66:
        case 0x67:
        case 0x68:
        case 0x69:
        case 0x0B:
        case 0x4A:
        case 0x4C:
            return done;  // announcements and lists the bot has no use for
        case 0x19:
            return [this, m = decodeMessageBox(p)] {
                console_.AddChat("BNET [Message Box]: " + m.caption + ": " + m.text, White);
                return true;
            };
        case 0x0A:
            return [this, e = decodeEnterChat(p)] {
                onEnterChat(e);
                return true;
            };
        case 0x25:
            return [this, value = decodeDword(p)] {
                if (!attempt_.spoof) sendBncs(0x25, PacketWriter().dword(value));
                return true;
            };
        case 0x50:
            return [this, info = decodeAuthInfo(p)] {
                onAuthInfo(info);
                return true;
            };
        case 0x51:
            return [this, r = decodeAuthCheckResult(p)] { return onAuthCheckResult(r); };
        case 0x3A:
            return [this, r = decodeResultText(p)] { return onLogonResult(r); };
        case 0x3D:
            return [this, r = decodeResultText(p)] { return onCreateResult(r); };
        case 0x52:
            return [this, r = decodeDword(p)] { return onNlsCreateResult(r); };
        case 0x53:
            return [this, r = decodeNlsLogonResult(p)] { return onNlsLogonResult(r); };
        case 0x54:
            return [this, r = decodeNlsProofResult(p)] { return onNlsProofResult(r); };
        case 0x59:
            return [this] {
                console_.AddChat("BNET: You have not yet set an e-mail for this account. (0x59)", Cyan);
                askForEmail();
                return true;
            };
        default:
            // An empty Action sends ParseBNET to otherPacket.
            return {};
    }
}

void TCPConnection::onAuthInfo(const AuthInfo& info) {
    logon_.ServerToken = info.serverToken;
    logon_.MpqFileTime = info.mpqFileTime;
    logon_.MpqFileName = info.mpqFileName;
    logon_.ChecksumFormula = info.checksumFormula;
    // The client token is the local tick count at the moment the server's 0x50 arrives.
    logon_.ClientToken = clock_.tickCount();
    auth_.startVersionCheck();
}

void TCPConnection::onEnterChat(const EnterChat& e) {
    chat_.BotName = e.uniqueName;
    chat_.ChatReady = true;
    // Copied before the upward call so the event names the session it happened in, even if a
    // module ends it.
    const uint32_t session = logon_.session;
    callUpward(console_, [&] { events_.OnEnterChat(session, e.uniqueName, e.statstring, e.account); });
}

void TCPConnection::onChatEvent(const ChatEvent& decoded) {
    if (!isRelayedChatEvent(decoded.id)) return;
    // A copy, because the decoded event is const and needs the current session stamped on it.
    ChatEvent e = decoded;
    e.session = logon_.session;
    callUpward(console_, [&] { events_.onChatEvent(e); });
}

void TCPConnection::askForEmail() {
    std::weak_ptr<bool> alive = alive_;
    // An answer that comes after this logon's connection ended belongs to no account any more.
    desktop_.inputBox("Enter an e-mail to register to this account:", "Quarvel", "",
                      [this, alive, session = logon_.session](std::optional<std::string> answer) {
                          // The box is non-modal: the object may be gone, or a newer logon may own
                          // logon_, by the time the user answers.
                          if (alive.expired() || session != logon_.session) return;
                          if (bnet_.state() != SocketState::Connected) return;
                          // A cancelled box gives no value, which becomes "" and sends nothing.
                          RegisterEmail(answer.value_or(""));
                      });
}

void TCPConnection::RegisterEmail(std::string_view address) {
    if (address.empty()) return;
    sendBncs(0x59, PacketWriter().ntString(address));
    console_.AddChat("Registering e-mail address (" + std::string(address) + ") to the account...", Yellow);
}

bool TCPConnection::enterChat() {
    sendBncs(0x0A, PacketWriter().ntString(attempt_.username).byte(0));  // empty statstring
    sendBncs(0x0B, PacketWriter().bytes(attempt_.productCode));
    // Without a home channel, 0x0C goes with flags 1 instead of the flags 2 of JoinChannel.
    if (attempt_.home.empty()) {
        sendBncs(0x0C, PacketWriter().dword(1).ntString("A"));
    } else {
        JoinChannel(attempt_.home);
    }
    chat_.JustLoggedOn = true;
    chat_.BotName = attempt_.username;
    // The modules may end the session from inside; what it set must then stay cleared.
    const uint32_t session = logon_.session;
    callUpward(console_, [&] { session_.chatEntered(); });
    // A changed session number means a module ended this session during chatEntered.
    return logon_.session == session;
}

void TCPConnection::Send(std::string_view text) {
    // Text typed before the server's 0x0A arrives is dropped, not queued.
    if (!chat_.ChatReady) return;
    sendBncs(0x0E, PacketWriter().ntString(text));
}

// 0x0C: DWORD flags (2: join the named channel), channel name.
void TCPConnection::JoinChannel(std::string_view channel) {
    sendBncs(0x0C, PacketWriter().dword(2).ntString(channel));
}

// 0x10: no data.
void TCPConnection::LeaveChat() { sendBncs(0x10, PacketWriter()); }

void TCPConnection::freeNls() {
    // Zero means no context; resetting it to 0 makes a second call do nothing.
    if (logon_.NlsHandle != 0) keys_.nls_free(logon_.NlsHandle);
    logon_.NlsHandle = 0;
}

}  // namespace quarvel
