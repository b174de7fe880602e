#include "bnet/tcp_connection.h"

#include <array>
#include <cstdio>
#include <vector>

#include "bnet/hex_dump.h"
#include "core/colors.h"

namespace quarvel {
namespace {

using namespace colors;

std::string hexId(uint8_t id) {
    char buf[4];
    snprintf(buf, sizeof buf, "%X", id);
    return buf;
}

// Packets that carry password proofs or key hashes are never dumped.
bool isSecretPacket(uint8_t id) {
    return id == 0x3A || id == 0x3D || id == 0x51 || id == 0x52 || id == 0x53 || id == 0x54;
}

std::string_view bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

TCPConnection::TCPConnection(LogonState& logon, ChatState& chat, Console& console, PacketBuffer& packets,
                             keyhash::KeyHashLibrary& keys, AuthCheck& auth, ConnectionControl& control,
                             const Clock& clock, Desktop& desktop, Transport& bnet)
    : logon_(logon),
      chat_(chat),
      console_(console),
      packets_(packets),
      keys_(keys),
      auth_(auth),
      control_(control),
      clock_(clock),
      desktop_(desktop),
      bnet_(bnet) {}

void TCPConnection::SendHeader() {
    // The protocol byte goes out bare, before any framed packet.
    if (bnet_.state() == SocketState::Connected) bnet_.send(std::string_view("\x01", 1));
}

// 0x50: DWORD protocol, platform, product, version byte, product language, local address, time-zone
// bias, locale, language; NT country abbreviation; NT country.
void TCPConnection::Send0x50() {
    ++logonSerial_;
    const uint32_t verByte = auth_.GetVerByte();
    packets_.InsertDWORD(0);
    packets_.InsertNonNTString("68XI");
    packets_.InsertNonNTString(logon_.varProduct);
    packets_.InsertDWORD(verByte);
    for (int i = 0; i < 5; ++i) packets_.InsertDWORD(0);
    packets_.InsertNTString("USA");
    packets_.InsertNTString("United States");
    (void)packets_.SendBNCSPacket(0x50);
    if (logon_.Spoof) {
        packets_.InsertDWORD(0);
        (void)packets_.SendBNCSPacket(0x25);
    }
    if (hooks_.clanObject)
        hooks_.clanObject(isWarcraft3(logon_.varProduct) || logon_.varProduct == "WAR3" ||
                          logon_.varProduct == "W3XP");
}

void TCPConnection::ParseBNET(std::string_view data) {
    size_t offset = 0;
    while (offset < data.size()) {
        const std::string_view rest = data.substr(offset);
        if (static_cast<uint8_t>(rest[0]) != 0xFF) {
            console_.AddChat("Error: Invalid Battle.Net packet received, ignoring...", Orange);
            return;
        }
        if (rest.size() < 4) return;
        const size_t length =
            static_cast<uint8_t>(rest[2]) | (static_cast<size_t>(static_cast<uint8_t>(rest[3])) << 8);
        if (length < 4) return;  // a length that cannot hold its own header would never advance
        const std::string_view one = rest.substr(0, length);
        const auto id = static_cast<uint8_t>(one[1]);
        Packet p(one);
        p.Skip(4);
        try {
            bool handled = handle(id, p);
            if (!handled && hooks_.ParseClanInfo) {
                Packet clan(one);
                clan.Skip(4);
                handled = hooks_.ParseClanInfo(clan, id);
            }
            if (!handled) reportUnknown(id, one);
        } catch (const PacketOverflowError& e) {
            reportError(e.number(), e.description(), one);
        } catch (const std::exception&) {
            reportError(5, "Invalid procedure call or argument", one);
        }
        offset += length;
    }
}

void TCPConnection::reportUnknown(uint8_t id, std::string_view packet) {
    const std::string line = "BNET: Unknown packet ID:" + hexId(id);
    const std::string dump = isSecretPacket(id) ? std::string("(logon packet not shown)") : HexDump(packet);
    console_.LogDebug(line);
    console_.LogDebug(dump);
    console_.AddChat(line, Orange);
    console_.AddChat(dump, Yellow);
}

void TCPConnection::reportError(long number, std::string_view description, std::string_view packet) {
    const std::string text = "Error #" + std::to_string(number) + ": " + std::string(description) + "\r\n";
    console_.AddChat(text, Orange);
    console_.LogDebug(text);
    const auto id = packet.size() > 1 ? static_cast<uint8_t>(packet[1]) : 0;
    console_.LogDebug(isSecretPacket(id) ? std::string("(logon packet not shown)") : HexDump(packet));
}

bool TCPConnection::handle(uint8_t id, Packet& p) {
    switch (id) {
        case 0x00:
            (void)packets_.SendBNCSPacket(0x00);
            return true;
        case 0x0F:
            onChatEvent(p);
            return true;
        case 0x13:
            console_.AddChat("BNET: You have been disconnected for flooding", Orange);
            control_.setIpBanned();
            return true;
        case 0x15:
        case 0x2D:
        case 0x66:
        case 0x67:
        case 0x68:
        case 0x69:
        case 0x0B:
        case 0x4A:
        case 0x4C:
            return true;  // announcements and lists the bot has no use for
        case 0x19: {      // DWORD style, NT text, NT caption
            (void)p.GetDWORD();
            const std::string text = p.GetString();
            const std::string caption = p.GetString();
            console_.AddChat("BNET [Message Box]: " + caption + ": " + text, White);
            return true;
        }
        case 0x0A: {  // NT unique name, NT statstring, NT account
            const std::string unique = p.GetString();
            const std::string statstring = p.GetString();
            const std::string account = p.GetString();
            chat_.BotName = unique;
            chat_.ChatReady = true;
            if (events_) events_->OnEnterChat(unique, statstring, account);
            return true;
        }
        case 0x25: {  // DWORD ping value
            const uint32_t value = static_cast<uint32_t>(p.GetDWORD());
            if (!logon_.Spoof) {
                packets_.InsertDWORD(value);
                (void)packets_.SendBNCSPacket(0x25);
            }
            return true;
        }
        case 0x50: {  // DWORD logon type, DWORD server token, DWORD udp value, 8 bytes archive time,
                      // NT archive name, NT checksum formula
            p.Skip(4);
            logon_.ServerToken = static_cast<uint32_t>(p.GetDWORD());
            p.Skip(4);
            logon_.MpqFileTime = p.GetFixedString(8);
            logon_.MpqFileName = p.GetString();
            logon_.ChecksumFormula = p.GetString();
            logon_.ClientToken = clock_.tickCount();
            auth_.startVersionCheck();
            return true;
        }
        case 0x51:
            return onAuthCheckResult(p);
        case 0x3A:
            return onLogonResult(p);
        case 0x3D:
            return onCreateResult(p);
        case 0x52:
            return onNlsCreateResult(p);
        case 0x53:
            return onNlsLogonResult(p);
        case 0x54:
            return onNlsProofResult(p);
        case 0x59:
            console_.AddChat("BNET: You have not yet set an e-mail for this account. (0x59)", Cyan);
            askForEmail();
            return true;
        default:
            return false;
    }
}

// 0x0F: DWORD event, DWORD flags, DWORD ping, 12 bytes unused, NT user, NT text.
void TCPConnection::onChatEvent(Packet& p) {
    ChatEvent e;
    e.id = static_cast<uint32_t>(p.GetDWORD());
    e.flags = static_cast<uint32_t>(p.GetDWORD());
    e.ping = static_cast<uint32_t>(p.GetDWORD());
    p.Skip(12);
    e.fullName = p.GetString();
    e.text = p.GetString();
    const size_t star = e.fullName.find('*');
    e.name = star == std::string::npos ? e.fullName : e.fullName.substr(star + 1);
    switch (static_cast<ChatEventId>(e.id)) {
        case ChatEventId::UserInChannel:
        case ChatEventId::UserJoins:
        case ChatEventId::UserLeaves:
        case ChatEventId::WhisperReceived:
        case ChatEventId::UserTalks:
        case ChatEventId::ChannelEntered:
        case ChatEventId::FlagsChanged:
        case ChatEventId::WhisperSent:
        case ChatEventId::Information:
        case ChatEventId::Error:
        case ChatEventId::Emote:
            if (events_) events_->onChatEvent(e);
            break;
        default:
            break;  // other events are read and ignored
    }
}

// 0x51: DWORD result; for 0x201 and 0x211 an NT owner name.
bool TCPConnection::onAuthCheckResult(Packet& p) {
    const uint32_t result = static_cast<uint32_t>(p.GetDWORD());
    if (result == 0) {
        console_.AddChat("BNET: Version and CD-key check passed! (0x51)", Green);
        packets_.InsertNonNTString("tenb");
        (void)packets_.SendBNCSPacket(0x14);
        if (isWarcraft3(logon_.varProduct))
            SendAuthLogon();
        else
            SendStandardLogon();
        return true;
    }
    std::string message;
    bool keyInUse = false;
    switch (result) {
        case 0x100:
            message = "BNET: (0x51-0x0100) Game version recognized, but out of date!";
            break;
        case 0x101:
            message = "BNET: (0x51-0x0101) Game version unrecognized!";
            break;
        case 0x200:
            message = "BNET: (0x51-0x0200) Invalid CD-key!";
            break;
        case 0x210:
            message = "BNET: (0x51-0x0200) Invalid expansion CD-key!";
            break;
        case 0x201:
            message = "BNET: (0x51-0x0201) CD-key in use: " + p.GetString();
            keyInUse = true;
            break;
        case 0x211:
            message = "BNET: (0x51-0x0201) Expansion CD-key in use: " + p.GetString();
            keyInUse = true;
            break;
        case 0x202:
            message = "BNET: (0x51-0x0202) CD-key banned by Battle.net!";
            break;
        case 0x212:
            message = "BNET: (0x51-0x0202) Expansion CD-key banned by Battle.net!";
            break;
        case 0x203:
            message = "BNET: (0x51-0x0203) Invalid CD-key for this product!";
            break;
        case 0x213:
            message = "BNET: (0x51-0x0203) Invalid expansion CD-key for this product!";
            break;
        default:
            message = "BNET: (0x51) Unknown auth check response.";
            break;
    }
    console_.AddChat(message, Orange);
    control_.closeBnet();
    control_.disableReconnect();
    if (keyInUse) control_.KeyInUse();
    return message != "BNET: (0x51) Unknown auth check response.";
}

// 0x3A: DWORD result.
bool TCPConnection::onLogonResult(Packet& p) {
    switch (p.GetDWORD()) {
        case 0:
            console_.AddChat("BNET: (0x3A-0x00) Login passed!", Green);
            if (hooks_.rearmWatchdog) hooks_.rearmWatchdog();
            enterChat();
            break;
        case 1:
            console_.AddChat("BNET: (0x3A-0x01) Login failed - account doesn't exist.", Orange);
            console_.AddChat("Attempting to create account...", Cyan);
            SendCreateAccount();
            control_.disableReconnect();
            break;
        case 2:
            console_.AddChat("BNET: (0x3A-0x02) Login failed - incorrect password!", Orange);
            control_.disableReconnect();
            break;
        default:
            console_.AddChat("BNET: Unknown account logon error!", Orange);
            control_.disableReconnect();
            break;
    }
    return true;
}

// 0x3D: DWORD result, NT account name suggestion.
bool TCPConnection::onCreateResult(Packet& p) {
    const int32_t result = p.GetDWORD();
    bool handled = true;
    if (result == 0) {
        console_.AddChat("BNET: Account successfully created.", Green);
        SendStandardLogon();
    } else {
        std::string message;
        switch (result) {
            case 2:
                message = "BNET: Cannot create account - username contains invalid characters.";
                break;
            case 3:
                message = "BNET: Cannot create account - username contains banned word(s).";
                break;
            case 4:
                message = "BNET: Cannot create account - account already exists.";
                break;
            case 6:
                message = "BNET: Cannot create account - username is too short.";
                break;
            default:
                message = "BNET: Cannot create account - unknown account creation result.";
                handled = false;
                break;
        }
        control_.Disconnect();
        console_.AddChat(message, Orange);
    }
    const std::string suggestion = p.GetString();
    if (!suggestion.empty()) console_.AddChat("BNET: Account name suggestion: " + suggestion, White);
    return handled;
}

// 0x53: DWORD result, 32 bytes salt, 32 bytes server key.
bool TCPConnection::onNlsLogonResult(Packet& p) {
    const int32_t result = p.GetDWORD();
    const std::string salt = p.GetFixedString(32);
    const std::string serverKey = p.GetFixedString(32);
    switch (result) {
        case 0: {
            console_.AddChat("BNET: ", Yellow, true);
            console_.AddChat("Login accepted (0x53); ", Green, true);
            console_.AddChat("sending proof... (0x54)", Yellow);
            std::array<uint8_t, 20> proof{};
            const auto span = [](const std::string& s) {
                return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
            };
            const bool ok = keys_.nls_get_M1(logon_.NlsHandle, proof, span(serverKey), span(salt));
            freeNls();
            if (!ok) {
                console_.AddChat("BNET: The server's logon key was refused; no proof sent.", Orange);
                control_.Disconnect();
                return true;
            }
            packets_.InsertNonNTString(bytesOf(proof.data(), proof.size()));
            (void)packets_.SendBNCSPacket(0x54);
            return true;
        }
        case 1:
            console_.AddChat("BNET: Login failed, account doesn't exist.", Orange);
            console_.AddChat("Attempting to create account...", Cyan);
            SendAuthCreate();
            return true;
        case 5:
            console_.AddChat("BNET: Login failed, account requires upgrade from OLS to NLS.", Orange);
            control_.Disconnect();
            return true;
        default:
            console_.AddChat("BNET: Unknown logon status response.", White);
            return false;
    }
}

// 0x54: DWORD result.
bool TCPConnection::onNlsProofResult(Packet& p) {
    const int32_t result = p.GetDWORD();
    const auto fail = [&](const char* message) {
        console_.AddChat(message, Orange);
        control_.disableReconnect();
        control_.Disconnect();
    };
    switch (result) {
        case 0:
            console_.AddChat("BNET: Logon passed! (0x54)", Green);
            freeNls();
            if (hooks_.rearmWatchdog) hooks_.rearmWatchdog();
            enterChat();
            return true;
        case 14:
            // The logon passed; the address is asked for without holding up the way into chat.
            console_.AddChat("BNET: You have not yet set an e-mail for this account (0x54)", Cyan);
            freeNls();
            if (hooks_.rearmWatchdog) hooks_.rearmWatchdog();
            enterChat();
            askForEmail();
            return true;
        case 1:
            fail("BNET: Logon failed! (0x54)");
            return true;
        case 2:
            fail("BNET: Logon failed, due to incorrect password! (0x54)");
            return true;
        case 15:
            fail("BNET: Your account has been closed (banned). (0x54)");
            return true;
        default:
            console_.AddChat("BNET: Unknown logon response code. (0x54)", White);
            control_.Disconnect();
            return false;
    }
}

// 0x52: DWORD result.
bool TCPConnection::onNlsCreateResult(Packet& p) {
    const int32_t result = p.GetDWORD();
    if (result == 0) {
        console_.AddChat("BNET: (0x52) Account created successfully!", Green);
        SendAuthLogon();
        return true;
    }
    std::string message;
    Color colour = Orange;
    bool handled = true;
    switch (result) {
        case 7:
            message = "BNET: (0x52)Cannot create account: username is an invalid length.";
            break;
        case 8:
            message = "BNET: (0x52)Cannot create account: userame contains an illegal character.";
            break;
        case 9:
            message = "BNET: (0x52)Cannot Ccreate account: username contains an illegal word.";
            break;
        case 10:
            message = "BNET: (0x52)Cannot create account: not enough alphanumeric characters in name.";
            break;
        case 11:
            message = "BNET: (0x52)Cannot create account: username contains adjacent punctuation.";
            break;
        case 12:
            message = "BNET: (0x52)Cannot create account: username contains too many punctuation marks";
            break;
        default:
            message = "BNET: (0x52) Failed to Create Account.";
            colour = White;
            handled = false;
            break;
    }
    console_.AddChat(message, colour);
    control_.Disconnect();
    control_.disableReconnect();
    return handled;
}

void TCPConnection::SendStandardLogon() {
    const auto proof = keyhash::doubleHashPassword(logon_.varPass, logon_.ClientToken, logon_.ServerToken);
    packets_.InsertDWORD(logon_.ClientToken);
    packets_.InsertDWORD(logon_.ServerToken);
    packets_.InsertNonNTString(bytesOf(proof.data(), proof.size()));
    packets_.InsertNTString(logon_.varUser);
    (void)packets_.SendBNCSPacket(0x3A);
}

void TCPConnection::SendCreateAccount() {
    const auto hash = keyhash::hashPassword(logon_.varPass);
    packets_.InsertNonNTString(bytesOf(hash.data(), hash.size()));
    packets_.InsertNTString(logon_.varUser);
    (void)packets_.SendBNCSPacket(0x3D);
}

void TCPConnection::SendAuthLogon() {
    freeNls();
    logon_.NlsHandle = keys_.nls_init(logon_.varUser, logon_.varPass);
    if (logon_.NlsHandle == 0) {
        control_.Disconnect();
        console_.AddChat("Failed to initialize NLS.", Red);
        return;
    }
    std::array<uint8_t, 32> a{};
    if (!keys_.nls_get_A(logon_.NlsHandle, a)) {
        control_.Disconnect();
        console_.AddChat("Failed to initialize NLS.", Red);
        return;
    }
    packets_.InsertNonNTString(bytesOf(a.data(), a.size()));
    packets_.InsertNTString(logon_.varUser);
    (void)packets_.SendBNCSPacket(0x53);
    console_.AddChat("BNET: Sending NLS account login... (0x53)", Yellow);
}

void TCPConnection::SendAuthCreate() {
    std::vector<uint8_t> buffer(logon_.varUser.size() + 65, 0);
    if (keys_.nls_account_create(logon_.NlsHandle, buffer) == 0) {
        console_.AddChat("Failed to generate account create packet.", Red);
        control_.Disconnect();
        return;
    }
    packets_.InsertNonNTString(bytesOf(buffer.data(), buffer.size()));
    (void)packets_.SendBNCSPacket(0x52);
    console_.AddChat("BNET: Creating NLS account... (0x52)", Yellow);
}

void TCPConnection::askForEmail() {
    std::weak_ptr<bool> alive = alive_;
    // An answer that comes after this logon's connection ended belongs to no account any more.
    desktop_.inputBox("Enter an e-mail to register to this account:", "Quarvel", "",
                      [this, alive, serial = logonSerial_](std::optional<std::string> answer) {
                          if (alive.expired() || serial != logonSerial_) return;
                          if (bnet_.state() != SocketState::Connected) return;
                          RegisterEmail(answer.value_or(""));
                      });
}

void TCPConnection::RegisterEmail(std::string_view address) {
    if (address.empty()) return;
    packets_.InsertNTString(address);
    (void)packets_.SendBNCSPacket(0x59);
    console_.AddChat("Registering e-mail address (" + std::string(address) + ") to the account...", Yellow);
}

void TCPConnection::enterChat() {
    packets_.InsertNTString(logon_.varUser);
    packets_.InsertByte(0);  // empty statstring
    (void)packets_.SendBNCSPacket(0x0A);
    packets_.InsertNonNTString(logon_.varProduct);
    (void)packets_.SendBNCSPacket(0x0B);
    if (logon_.varHome.empty()) {
        packets_.InsertDWORD(1);
        packets_.InsertNTString("A");
    } else {
        packets_.InsertDWORD(2);
        packets_.InsertNTString(logon_.varHome);
    }
    (void)packets_.SendBNCSPacket(0x0C);
    if (hooks_.resetQueueCredit) hooks_.resetQueueCredit();
    chat_.JustLoggedOn = true;
    chat_.BotName = logon_.varUser;
}

void TCPConnection::Send(std::string_view text) {
    if (!chat_.ChatReady) return;
    packets_.InsertNTString(text);
    (void)packets_.SendBNCSPacket(0x0E);
}

void TCPConnection::freeNls() {
    if (logon_.NlsHandle != 0) keys_.nls_free(logon_.NlsHandle);
    logon_.NlsHandle = 0;
}

}  // namespace quarvel
