#include "bnet/auth_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "bnet/hash_files.h"
#include "bnet/packet.h"
#include "bnet/packet_report.h"
#include "core/colors.h"

namespace quarvel {

namespace {

namespace text {
constexpr std::string_view kVerByteFromConfig = "[Bot] VerByte loaded from config (0x";
constexpr std::string_view kVerByteFromBnls = "[Bot] Using VerByte from BNLS (0x";
constexpr std::string_view kVerByteBuiltIn = "[Bot] Using hardcoded VerByte (0x";
constexpr std::string_view kInvalidBnlsProduct = "Invalid product; defaulting to RATS (0x01)";
constexpr std::string_view kInvalidHashProduct =
    "[Hash] Invalid product specified; defaulting to STAR hash files.";
constexpr std::string_view kChecksumFailed =
    "[Hash] Failed to calculate checksum! Check to make sure your hash files are in the subfolder.";
constexpr std::string_view kNoExeVersion =
    "[Hash] Failed to calculate version hash/ExeInfo; proceeding anyway";
constexpr std::string_view kAuthCheckTooLong = "The version information is too long to send; disconnecting.";
constexpr std::string_view kBnlsNotConnected = "BNLS: Socket state isn't connected.";
constexpr std::string_view kBnlsBrokenStream =
    "BNLS: Invalid packet length received; closing the connection.";
constexpr std::string_view kNlsRevisionRejected = "BNLS: NLS revision rejected; proceeding anyway...";
constexpr std::string_view kAuthorized = "BNLS: Authorized!";
constexpr std::string_view kUnauthorized = "BNLS: Unauthorized (anonymous); proceeding anyway...";
constexpr std::string_view kVersionCheckFailed = "BNLS: Version check failed! (0x1A)";
constexpr std::string_view kVersionCheckPassed = "BNLS: Version check passed! (0x1A) Hashing CD-key...";
constexpr std::string_view kUnknownBnlsPacket = "BNLS: Unknown packet received!";

struct KeyTexts {
    std::string_view undecodable;
    std::string_view invalid;
    std::string_view unhashable;
};
constexpr KeyTexts kProductKey = {"Failed to decode the CDKey.", "CDKey is not valid.",
                                  "Failed to hash the CDKey."};
constexpr KeyTexts kExpansionKey = {"Failed to decode the expansion CDKey.", "Expansion CDKey is not valid.",
                                    "Failed to hash the expansion CDKey."};
}  // namespace text

constexpr std::string_view kOwnerPrefix = "QV ";
constexpr std::size_t kOwnerNameLength = 13;
constexpr std::size_t kBnlsHeader = 3;

constexpr uint8_t kBnlsChooseNlsRevision = 0x0D;
constexpr uint8_t kBnlsAuthorize = 0x0E;
constexpr uint8_t kBnlsAuthorizeProof = 0x0F;
constexpr uint8_t kBnlsVersionCheck = 0x1A;
constexpr uint8_t kAuthCheck = 0x51;

std::string hexUpper(uint32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    return digits;
}

constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto kCrcTable = makeCrcTable();

// A decoder handle that is freed on every path, failures included.
class KeyHandle {
  public:
    KeyHandle(keyhash::KeyHashLibrary& keys, std::string_view keyText)
        : keys_(keys), handle_(keys.kd_create(keyText)) {}
    ~KeyHandle() {
        if (handle_ > 0) keys_.kd_free(handle_);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    [[nodiscard]] int get() const { return handle_; }

  private:
    keyhash::KeyHashLibrary& keys_;
    int handle_;
};

struct KeyBlock {
    uint32_t length = 0;
    uint32_t product = 0;
    uint32_t publicValue = 0;
    std::vector<uint8_t> hash;
};

// The failure text, or the block ready to append.
struct KeyResult {
    std::string_view failure;
    KeyBlock block;
};

KeyResult hashKey(keyhash::KeyHashLibrary& keys, std::string_view keyText, const text::KeyTexts& texts,
                  uint32_t clientToken, uint32_t serverToken) {
    KeyResult result;
    KeyHandle handle(keys, keyText);
    if (handle.get() <= 0) {
        result.failure = texts.undecodable;
        return result;
    }
    if (keys.kd_isValid(handle.get()) != 1) {
        result.failure = texts.invalid;
        return result;
    }
    const int hashLength = keys.kd_calculateHash(handle.get(), clientToken, serverToken);
    if (hashLength <= 0) {
        result.failure = texts.unhashable;
        return result;
    }
    result.block.hash.assign(static_cast<std::size_t>(hashLength), 0);
    if (keys.kd_getHash(handle.get(), result.block.hash) != hashLength) {
        result.failure = texts.unhashable;
        return result;
    }
    // The key's own characters: an owner who typed dashes must not make the server count them.
    result.block.length = keys.keyLength(handle.get());
    result.block.product = keys.kd_product(handle.get());
    result.block.publicValue = keys.kd_val1(handle.get());
    return result;
}

void appendKeyBlock(PacketWriter& packet, const KeyBlock& block) {
    packet.dword(block.length).dword(block.product).dword(block.publicValue).dword(0);
    packet.bytes(std::string_view(reinterpret_cast<const char*>(block.hash.data()), block.hash.size()));
}

// The game file's information text, with the buffer grown in steps of 256 bytes up to 1280.
keyhash::ExeInfo fileInformation(const std::filesystem::path& file) {
    constexpr std::size_t kStep = 256;
    constexpr std::size_t kLargest = 1280;
    std::vector<char> buffer(kStep, '\0');
    keyhash::ExeInfo info;
    uint32_t needed = keyhash::getExeInfo(file, buffer, info.version, 1);
    while (needed > buffer.size()) {
        if (buffer.size() >= kLargest) return {};
        buffer.assign(buffer.size() + kStep, '\0');
        needed = keyhash::getExeInfo(file, buffer, info.version, 1);
    }
    if (needed == 0) return {};
    info.text.assign(buffer.data(), std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
    return info;
}

}  // namespace

AuthCheck::AuthCheck(const LogonAttempt& attempt, LogonState& logon, Console& console, Transport& bnet,
                     Transport& bnls, keyhash::KeyHashLibrary& keys, const BotFolder& folder,
                     ConnectionControl& control)
    : attempt_(attempt),
      logon_(logon),
      console_(console),
      bnet_(bnet),
      bnls_(bnls),
      keys_(keys),
      folder_(folder),
      control_(control),
      bnlsStream_(kBnlsFrame, [this](std::string_view packet) { onBnlsPacket(packet); }) {}

uint32_t AuthCheck::GetVerByte() {
    uint32_t value = 0;
    std::string_view source;
    if (attempt_.verByte != 0) {
        value = static_cast<uint32_t>(attempt_.verByte);
        source = text::kVerByteFromConfig;
    } else if (logon_.BnlsVerByte != 0 && attempt_.useBnls) {
        value = logon_.BnlsVerByte;
        source = text::kVerByteFromBnls;
    } else {
        value = attempt_.product->verByte;
        source = text::kVerByteBuiltIn;
    }
    console_.AddChat(std::string(source) + hexUpper(value) + ")", colors::Yellow);
    return value;
}

uint32_t AuthCheck::GetBNLSByte() {
    if (attempt_.product->known()) return attempt_.product->bnlsId;
    console_.AddChat(text::kInvalidBnlsProduct, colors::Orange);
    return 1;
}

void AuthCheck::startVersionCheck() {
    if (!attempt_.useBnls) {
        localVersionCheck();
        return;
    }
    std::string fileTime = logon_.MpqFileTime;
    fileTime.resize(8, '\0');
    PacketWriter request;
    request.dword(GetBNLSByte()).dword(0).dword(0);  // product, flags, cookie
    request.bytes(fileTime).ntString(logon_.MpqFileName).ntString(logon_.ChecksumFormula);
    awaitingVersionCheck_ = true;
    sendBnls(kBnlsVersionCheck, request);
}

void AuthCheck::localVersionCheck() {
    const HashFiles files = HashFilePaths(attempt_.productCode, folder_);
    if (!files.knownProduct) console_.AddChat(text::kInvalidHashProduct, colors::Red);

    const keyhash::MpqArchive archive = keyhash::extractMPQNumber(logon_.MpqFileName);
    if (archive.kind == keyhash::ArchiveKind::Unsupported) {
        // Not a missing-file problem: only a BNLS server can answer this archive.
        control_.Disconnect();
        console_.AddChat(keyhash::unsupportedArchiveMessage(logon_.MpqFileName), colors::White);
        return;
    }
    uint32_t checksum = 0;
    if (keyhash::checkRevisionFlat(logon_.ChecksumFormula, files.paths[0], files.paths[1], files.paths[2],
                                   archive, checksum) <= 0) {
        control_.Disconnect();
        console_.AddChat(text::kChecksumFailed, colors::White);
        return;
    }
    logon_.ExeChecksum = checksum;

    keyhash::ExeInfo info = fileInformation(files.paths[0]);
    logon_.ExeVersion = info.version;
    logon_.ExeInfo = std::move(info.text);
    if (logon_.ExeVersion == 0) console_.AddChat(text::kNoExeVersion, colors::Orange);
    SendAuthCheck();
}

void AuthCheck::SendAuthCheck() {
    const bool twoKeys = attempt_.product->expansionKey;
    KeyResult productKey =
        hashKey(keys_, attempt_.cdkey, text::kProductKey, logon_.ClientToken, logon_.ServerToken);
    if (!productKey.failure.empty()) return fail(productKey.failure);
    KeyResult expansionKey;
    if (twoKeys) {
        expansionKey =
            hashKey(keys_, attempt_.expkey, text::kExpansionKey, logon_.ClientToken, logon_.ServerToken);
        if (!expansionKey.failure.empty()) return fail(expansionKey.failure);
    }

    PacketWriter check;
    check.dword(logon_.ClientToken).dword(logon_.ExeVersion).dword(logon_.ExeChecksum);
    check.dword(twoKeys ? 2 : 1).dword(0);  // key count, spawn
    appendKeyBlock(check, productKey.block);
    if (twoKeys) appendKeyBlock(check, expansionKey.block);
    check.ntString(logon_.ExeInfo);
    check.ntString(std::string(kOwnerPrefix) + attempt_.username.substr(0, kOwnerNameLength));
    // A closed chat socket needs no word here: its own close or error event reports it.
    if (sendBNCS(bnet_, kAuthCheck, check) == SendResult::TooLong) fail(text::kAuthCheckTooLong);
}

void AuthCheck::fail(std::string_view message) {
    console_.AddChat(message, colors::White);
    control_.Disconnect();
}

void AuthCheck::sendBnls(uint8_t id, const PacketWriter& body) {
    // Every BNLS body is far below the 16-bit limit (0x1A carries only fields of one BNCS packet).
    if (sendBNLS(bnls_, id, body) == SendResult::NotConnected) {
        console_.AddChat(text::kBnlsNotConnected, colors::Orange);
        // Without its version check the logon could only wait until the server gives up on it.
        if (id == kBnlsVersionCheck) {
            awaitingVersionCheck_ = false;
            control_.Disconnect();
        }
    }
}

void AuthCheck::ParseBNLS(std::string_view arrival) {
    if (bnlsStream_.feed(arrival) == CutOutcome::Broken) {
        // Nothing after a length this short can be trusted to start a packet.
        console_.AddChat(text::kBnlsBrokenStream, colors::Orange);
        dropBnls();
    }
}

void AuthCheck::resetBnlsStream() {
    bnlsStream_.reset();
    awaitingVersionCheck_ = false;
}

void AuthCheck::dropBnls() {
    const bool logonWaits = awaitingVersionCheck_;
    resetBnlsStream();
    control_.closeBnls();
    if (logonWaits) control_.Disconnect();
}

// WORD total length (header included), BYTE id, body
void AuthCheck::onBnlsPacket(std::string_view packet) {
    const auto id = static_cast<uint8_t>(packet[2]);
    Packet p = Packet::strict(packet.substr(kBnlsHeader));
    try {
        switch (id) {
            case kBnlsChooseNlsRevision: {  // DWORD accepted (1)
                if (p.GetDWORD() != 1) console_.AddChat(text::kNlsRevisionRejected, colors::Orange);
                break;
            }
            case kBnlsAuthorize: {  // DWORD server code
                const auto code = static_cast<uint32_t>(p.GetDWORD());
                sendBnls(kBnlsAuthorizeProof,
                         PacketWriter().dword(BnlsChecksum(attempt_.bnlsPassword, code)));
                break;
            }
            case kBnlsAuthorizeProof: {  // DWORD status (0 = authorised); some servers append more
                const bool authorised = p.GetDWORD() == 0;
                console_.AddChat(authorised ? text::kAuthorized : text::kUnauthorized,
                                 authorised ? colors::Green : colors::Yellow);
                if (attempt_.product->warcraft3) sendBnls(kBnlsChooseNlsRevision, PacketWriter().dword(2));
                control_.startBNCSIfIdle();
                break;
            }
            case kBnlsVersionCheck:
                onVersionCheckAnswer(p);
                break;
            default:
                console_.AddChat(text::kUnknownBnlsPacket, colors::Orange);
                break;
        }
    } catch (const PacketOverflowError& e) {
        // Reads come before any effect in each case, so a cut-off packet changed nothing.
        reportPacketError(console_, e.number(), e.description(), packet, false);
        if (id == kBnlsVersionCheck) dropBnls();
    }
}

// DWORD success (0 = failed); when non-zero: DWORD version, DWORD checksum, NT file information,
// DWORD cookie, DWORD version byte
void AuthCheck::onVersionCheckAnswer(Packet& p) {
    if (!awaitingVersionCheck_) return;
    if (p.GetDWORD() == 0) {
        awaitingVersionCheck_ = false;
        console_.AddChat(text::kVersionCheckFailed, colors::Orange);
        control_.closeBnls();
        control_.Disconnect();
        resetBnlsStream();
        return;
    }
    const auto version = static_cast<uint32_t>(p.GetDWORD());
    const auto checksum = static_cast<uint32_t>(p.GetDWORD());
    std::string info = p.GetString();
    (void)p.GetDWORD();  // cookie: only one request is ever open
    const auto verByte = static_cast<uint32_t>(p.GetDWORD());
    awaitingVersionCheck_ = false;
    logon_.ExeVersion = version;
    logon_.ExeChecksum = checksum;
    logon_.ExeInfo = std::move(info);
    logon_.BnlsVerByte = verByte;
    console_.AddChat(text::kVersionCheckPassed, colors::Green);
    SendAuthCheck();
}

uint32_t AuthCheck::BnlsChecksum(std::string_view password, uint32_t serverCode) {
    char code[9];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(serverCode));
    uint32_t crc = 0xFFFFFFFFu;
    auto add = [&crc](std::string_view bytes) {
        for (char c : bytes) crc = kCrcTable[(crc ^ static_cast<uint8_t>(c)) & 0xFF] ^ (crc >> 8);
    };
    add(password);
    add(std::string_view(code, 8));
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace quarvel
