// The logon results (0x51, 0x3A, 0x3D, 0x52 to 0x54) and the logon packets the bot sends.
#include <array>
#include <span>
#include <vector>

#include "bnet/tcp_connection.h"
#include "core/colors.h"
#include "keyhash/password_hash.h"

namespace quarvel {
namespace {

using namespace colors;

// A view over the caller's array for PacketWriter::bytes; the array must stay alive while the
// packet is written.
std::string_view bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

// Result 0 moves the logon on. Any other result ends the chat session with reconnecting stopped.
bool TCPConnection::onAuthCheckResult(const AuthCheckResult& r) {
    const uint32_t result = r.result;
    if (result == 0) {
        console_.AddChat("BNET: Version and CD-key check passed! (0x51)", Green);
        // Sent on every product once the check passes, before the account logon.
        sendBncs(0x14, PacketWriter().bytes("tenb"));
        // Warcraft III rows log on through the NLS exchange (0x53); the others send the
        // hashed-password logon (0x3A).
        if (attempt_.product->warcraft3)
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
            message = "BNET: (0x51-0x0201) CD-key in use: " + r.owner;
            keyInUse = true;
            break;
        case 0x211:
            message = "BNET: (0x51-0x0201) Expansion CD-key in use: " + r.owner;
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
    // closeBnet leaves BNLS open. disableReconnect comes before KeyInUse, so the ten-minute wait
    // is the last input the policy gets.
    control_.closeBnet();
    control_.disableReconnect();
    if (keyInUse) control_.KeyInUse();
    // The return compares the chosen text, so only the default case yields false.
    return message != "BNET: (0x51) Unknown auth check response.";
}

// Every result counts as handled; each failure also stops reconnecting.
bool TCPConnection::onLogonResult(const ResultText& r) {
    switch (r.result) {
        case 0:
            console_.AddChat("BNET: (0x3A-0x00) Login passed!", Green);
            // The watchdog is told the logon passed before entering chat; enterChat's result is
            // not used here.
            control_.logonPassed();
            (void)enterChat();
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
        case 6:
            // A locked or barred account, or one already logged on; the server says which.
            console_.AddChat("BNET: (0x3A-0x06) Login refused - " +
                                 (r.text.empty() ? std::string("the account is locked.") : r.text),
                             Orange);
            control_.disableReconnect();
            break;
        default:
            console_.AddChat("BNET: Unknown account logon error!", Orange);
            control_.disableReconnect();
            break;
    }
    return true;
}

// On success the 0x3A logon is sent again with the tokens still held in logon_. On failure the
// session ends and the reconnect policy is left untouched.
bool TCPConnection::onCreateResult(const ResultText& r) {
    const uint32_t result = r.result;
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
    // A name suggestion is shown after either outcome, success included.
    if (!r.text.empty()) console_.AddChat("BNET: Account name suggestion: " + r.text, White);
    return handled;
}

// Answers the NLS request sent by SendAuthLogon, using the handle it left in logon_.NlsHandle.
bool TCPConnection::onNlsLogonResult(const NlsLogonResult& r) {
    switch (r.result) {
        case 0: {
            // An account made by the old creation packet has no verifier: the server accepts the name but
            // sends neither salt nor key, and no proof can be made from them.
            if (r.salt.find_first_not_of('\0') == std::string::npos &&
                r.serverKey.find_first_not_of('\0') == std::string::npos) {
                freeNls();
                console_.AddChat(
                    "BNET: The server holds no NLS verifier for this account (it was created without one); "
                    "log on with the product that created it. (0x53)",
                    Orange);
                control_.disableReconnect();
                control_.Disconnect();
                return true;
            }
            console_.AddChat("BNET: ", Yellow, true);
            console_.AddChat("Login accepted (0x53); ", Green, true);
            console_.AddChat("sending proof... (0x54)", Yellow);
            // The 20-byte proof is computed from that handle together with the server key and the
            // salt.
            std::array<uint8_t, 20> proof{};
            const auto span = [](const std::string& s) {
                return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
            };
            const bool ok = keys_.nls_get_M1(logon_.NlsHandle, proof, span(r.serverKey), span(r.salt));
            // The handle is freed whether or not the proof was made, so no later step reuses it.
            freeNls();
            if (!ok) {
                console_.AddChat("BNET: The server's logon key was refused; no proof sent.", Orange);
                // Reconnecting stays on here, unlike the missing-verifier case above.
                control_.Disconnect();
                return true;
            }
            sendLogonStep(0x54, PacketWriter().bytes(bytesOf(proof.data(), proof.size())));
            return true;
        }
        case 1:
            console_.AddChat("BNET: Login failed, account doesn't exist.", Orange);
            console_.AddChat("Attempting to create account...", Cyan);
            // The NLS handle is kept, because SendAuthCreate builds the creation packet from it.
            SendAuthCreate();
            return true;
        case 5:
            console_.AddChat("BNET: Login failed, account requires upgrade from OLS to NLS.", Orange);
            // Reconnecting stays on for this status.
            control_.Disconnect();
            return true;
        default:
            // Nothing is closed for an unknown status; only the false return marks it.
            console_.AddChat("BNET: Unknown logon status response.", White);
            return false;
    }
}

bool TCPConnection::onNlsProofResult(const ResultText& r) {
    // Reconnecting is stopped before Disconnect, so the policy is already stopped when the session
    // ends.
    const auto fail = [&](const std::string& message) {
        console_.AddChat(message, Orange);
        control_.disableReconnect();
        control_.Disconnect();
    };
    switch (r.result) {
        case 0:
            console_.AddChat("BNET: Logon passed! (0x54)", Green);
            freeNls();
            control_.logonPassed();
            (void)enterChat();
            return true;
        case 14:
            // The logon passed; the address is asked for without holding up the way into chat.
            console_.AddChat("BNET: You have not yet set an e-mail for this account (0x54)", Cyan);
            freeNls();
            control_.logonPassed();
            // The e-mail request goes out only when entering chat succeeded.
            if (enterChat()) askForEmail();
            return true;
        case 1:
            fail("BNET: Logon failed! (0x54)");
            return true;
        case 2:
            fail("BNET: Logon failed, due to incorrect password! (0x54)");
            return true;
        case 15:
            // The open server family says why: a lock with its reason, for one.
            if (r.text.empty())
                fail("BNET: Your account has been closed (banned). (0x54)");
            else
                fail("BNET: Logon refused: " + r.text + " (0x54)");
            return true;
        default:
            console_.AddChat("BNET: Unknown logon response code. (0x54)", White);
            // An unknown code disconnects but leaves reconnecting on, and returns false.
            control_.Disconnect();
            return false;
    }
}

// Success starts a fresh NLS logon. Every failure disconnects and then stops reconnecting; only
// the default case is shown in white and returns false.
bool TCPConnection::onNlsCreateResult(uint32_t result) {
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
        case 4:
            // The creation follows a refused logon; the open server family refuses with the same status an
            // account that is already logged on, over its logon limit or barred.
            message =
                "BNET: (0x52) The account already exists, but the server refused its logon (already logged "
                "on, too many logons, or barred).";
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
    // The proof hashes the password with both tokens from the earlier exchange. The packet carries
    // the client token, the server token, the proof and the zero-terminated name.
    const auto proof = keyhash::doubleHashPassword(attempt_.password, logon_.ClientToken, logon_.ServerToken);
    sendLogonStep(0x3A, PacketWriter()
                            .dword(logon_.ClientToken)
                            .dword(logon_.ServerToken)
                            .bytes(bytesOf(proof.data(), proof.size()))
                            .ntString(attempt_.username));
}

void TCPConnection::SendCreateAccount() {
    // Creation sends the plain hash of the password, not the one mixed with the tokens.
    const auto hash = keyhash::hashPassword(attempt_.password);
    sendLogonStep(0x3D, PacketWriter().bytes(bytesOf(hash.data(), hash.size())).ntString(attempt_.username));
}

void TCPConnection::SendAuthLogon() {
    // Any handle from an earlier step is freed before a new one is made; nls_init returning 0
    // means no handle was made.
    freeNls();
    logon_.NlsHandle = keys_.nls_init(attempt_.username, attempt_.password);
    if (logon_.NlsHandle == 0) {
        control_.Disconnect();
        console_.AddChat("Failed to initialize NLS.", Red);
        return;
    }
    // The client's public value A takes 32 bytes.
    std::array<uint8_t, 32> a{};
    if (!keys_.nls_get_A(logon_.NlsHandle, a)) {
        control_.Disconnect();
        console_.AddChat("Failed to initialize NLS.", Red);
        return;
    }
    sendLogonStep(0x53, PacketWriter().bytes(bytesOf(a.data(), a.size())).ntString(attempt_.username));
    console_.AddChat("BNET: Sending NLS account login... (0x53)", Yellow);
}

void TCPConnection::SendAuthCreate() {
    // The buffer is the name's length plus 65 zero bytes, so a 3-letter name gives 68 bytes; the
    // buffer is sent in full as the 0x52 body.
    std::vector<uint8_t> buffer(attempt_.username.size() + 65, 0);
    // This relies on the handle made by SendAuthLogon; a zero return means the packet could not be
    // built.
    if (keys_.nls_account_create(logon_.NlsHandle, buffer) == 0) {
        console_.AddChat("Failed to generate account create packet.", Red);
        control_.Disconnect();
        return;
    }
    sendLogonStep(0x52, PacketWriter().bytes(bytesOf(buffer.data(), buffer.size())));
    console_.AddChat("BNET: Creating NLS account... (0x52)", Yellow);
}

}  // namespace quarvel
