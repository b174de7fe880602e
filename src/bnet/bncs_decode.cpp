#include "bnet/bncs_decode.h"

namespace quarvel {
namespace {

bool atEnd(const Packet& p) { return p.Position() >= p.LenData(); }

// A trailing NT string that may be left out.
std::string optionalString(Packet& p) { return atEnd(p) ? std::string() : p.GetString(); }

}  // namespace

// DWORD logon type, DWORD server token, DWORD udp value, 8 bytes archive time, NT archive name,
// NT checksum formula
AuthInfo decodeAuthInfo(Packet& p) {
    AuthInfo a;
    p.Skip(4);
    a.serverToken = static_cast<uint32_t>(p.GetDWORD());
    p.Skip(4);
    a.mpqFileTime = p.GetFixedString(8);
    a.mpqFileName = p.GetString();
    a.checksumFormula = p.GetString();
    return a;
}

// DWORD result; for 0x201 and 0x211 an NT owner name
AuthCheckResult decodeAuthCheckResult(Packet& p) {
    AuthCheckResult r;
    r.result = static_cast<uint32_t>(p.GetDWORD());
    if (r.result == 0x201 || r.result == 0x211) r.owner = optionalString(p);
    return r;
}

// DWORD result, NT text; servers of the open family send the account creation's result alone, and add a
// reason to a refused logon only.
ResultText decodeResultText(Packet& p) {
    ResultText r;
    r.result = static_cast<uint32_t>(p.GetDWORD());
    r.text = optionalString(p);
    return r;
}

// DWORD result, 32 bytes salt, 32 bytes server key
NlsLogonResult decodeNlsLogonResult(Packet& p) {
    NlsLogonResult r;
    r.result = static_cast<uint32_t>(p.GetDWORD());
    if (r.result != 0 && atEnd(p)) return r;  // a refusal needs neither
    r.salt = p.GetFixedString(32);
    r.serverKey = p.GetFixedString(32);
    return r;
}

// DWORD result, 20 bytes server proof, NT reason
ResultText decodeNlsProofResult(Packet& p) {
    ResultText r;
    r.result = static_cast<uint32_t>(p.GetDWORD());
    if (p.LenData() - p.Position() < 20) return r;
    p.Skip(20);
    r.text = optionalString(p);
    return r;
}

// NT unique name, NT statstring, NT account
EnterChat decodeEnterChat(Packet& p) {
    EnterChat e;
    e.uniqueName = p.GetString();
    e.statstring = optionalString(p);
    e.account = optionalString(p);
    return e;
}

// DWORD style, NT text, NT caption
MessageBox decodeMessageBox(Packet& p) {
    MessageBox m;
    (void)p.GetDWORD();
    m.text = p.GetString();
    m.caption = optionalString(p);
    return m;
}

// DWORD event, DWORD flags, DWORD ping, 12 bytes unused, NT user, NT text
ChatEvent decodeChatEvent(Packet& p) {
    ChatEvent e;
    e.id = static_cast<uint32_t>(p.GetDWORD());
    e.flags = static_cast<uint32_t>(p.GetDWORD());
    e.ping = static_cast<uint32_t>(p.GetDWORD());
    p.Skip(12);
    e.fullName = p.GetString();
    e.text = p.GetString();
    const std::size_t star = e.fullName.find('*');
    e.name = star == std::string::npos ? e.fullName : e.fullName.substr(star + 1);
    return e;
}

uint32_t decodeDword(Packet& p) { return static_cast<uint32_t>(p.GetDWORD()); }

}  // namespace quarvel
