#include "bnet/auth_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "bnet/hash_files.h"
#include "bnet/packet.h"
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

struct ProductByte {
    std::string_view product;
    uint32_t value;
};
constexpr ProductByte kBuiltInVerBytes[] = {
    {"RATS", 0xCF}, {"PXES", 0xCF}, {"NB2W", 0x4F}, {"VD2D", 0x0B},
    {"PX2D", 0x0B}, {"3RAW", 0x15}, {"PX3W", 0x15},
};
constexpr ProductByte kBnlsProductIds[] = {
    {"RATS", 1}, {"PXES", 2}, {"NB2W", 3}, {"VD2D", 4}, {"PX2D", 5}, {"3RAW", 7}, {"PX3W", 8},
};

std::optional<uint32_t> lookUp(std::span<const ProductByte> table, std::string_view product) {
    for (const ProductByte& row : table) {
        if (row.product == product) return row.value;
    }
    return std::nullopt;
}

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

void appendKeyBlock(PacketBuffer& packets, const KeyBlock& block) {
    packets.InsertDWORD(block.length);
    packets.InsertDWORD(block.product);
    packets.InsertDWORD(block.publicValue);
    packets.InsertDWORD(0);
    packets.InsertNonNTString(
        std::string_view(reinterpret_cast<const char*>(block.hash.data()), block.hash.size()));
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

AuthCheck::AuthCheck(LogonState& logon, const BotSettings& settings, const BotConfig& config,
                     Console& console, PacketBuffer& packets, keyhash::KeyHashLibrary& keys,
                     const BotFolder& folder, ConnectionControl& control)
    : logon_(logon),
      settings_(settings),
      config_(config),
      console_(console),
      packets_(packets),
      keys_(keys),
      folder_(folder),
      control_(control) {}

uint32_t AuthCheck::GetVerByte() {
    uint32_t value = 0;
    std::string_view source;
    if (settings_.VerByte != 0) {
        value = static_cast<uint32_t>(settings_.VerByte);
        source = text::kVerByteFromConfig;
    } else if (logon_.BnlsVerByte != 0 && config_.usebnls) {
        value = logon_.BnlsVerByte;
        source = text::kVerByteFromBnls;
    } else {
        value = lookUp(kBuiltInVerBytes, logon_.varProduct).value_or(0);
        source = text::kVerByteBuiltIn;
    }
    console_.AddChat(std::string(source) + hexUpper(value) + ")", colors::Yellow);
    return value;
}

uint32_t AuthCheck::GetBNLSByte() {
    if (auto id = lookUp(kBnlsProductIds, logon_.varProduct)) return *id;
    console_.AddChat(text::kInvalidBnlsProduct, colors::Orange);
    return 1;
}

void AuthCheck::startVersionCheck() {
    if (!config_.usebnls) {
        localVersionCheck();
        return;
    }
    // The archive time is 8 bytes on the wire even when the server's 0x50 was cut short.
    std::string fileTime = logon_.MpqFileTime;
    fileTime.resize(8, '\0');
    packets_.InsertDWORD(GetBNLSByte());
    packets_.InsertDWORD(0);  // flags
    packets_.InsertDWORD(0);  // cookie
    packets_.InsertNonNTString(fileTime);
    packets_.InsertNTString(logon_.MpqFileName);
    packets_.InsertNTString(logon_.ChecksumFormula);
    awaitingVersionCheck_ = true;
    sendBnls(kBnlsVersionCheck);
}

void AuthCheck::localVersionCheck() {
    const HashFiles files = HashFilePaths(logon_.varProduct, folder_);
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
    const bool twoKeys = hasExpansionKey(logon_.varProduct);
    // Both keys are hashed before anything is appended, so a failure leaves the shared body untouched.
    KeyResult productKey =
        hashKey(keys_, logon_.varCDkey, text::kProductKey, logon_.ClientToken, logon_.ServerToken);
    if (!productKey.failure.empty()) return fail(productKey.failure);
    KeyResult expansionKey;
    if (twoKeys) {
        expansionKey =
            hashKey(keys_, logon_.varCDkey2, text::kExpansionKey, logon_.ClientToken, logon_.ServerToken);
        if (!expansionKey.failure.empty()) return fail(expansionKey.failure);
    }

    packets_.InsertDWORD(logon_.ClientToken);
    packets_.InsertDWORD(logon_.ExeVersion);
    packets_.InsertDWORD(logon_.ExeChecksum);
    packets_.InsertDWORD(twoKeys ? 2 : 1);
    packets_.InsertDWORD(0);  // spawn
    appendKeyBlock(packets_, productKey.block);
    if (twoKeys) appendKeyBlock(packets_, expansionKey.block);
    packets_.InsertNTString(logon_.ExeInfo);
    packets_.InsertNTString(std::string(kOwnerPrefix) + config_.username.substr(0, kOwnerNameLength));
    // A closed chat socket needs no word here: its own close or error event reports it.
    if (packets_.SendBNCSPacket(kAuthCheck) == SendResult::TooLong) fail(text::kAuthCheckTooLong);
}

void AuthCheck::fail(std::string_view message) {
    console_.AddChat(message, colors::White);
    control_.Disconnect();
}

void AuthCheck::sendBnls(uint8_t id) {
    // Every BNLS body is far below the 16-bit limit (0x1A carries only fields of one BNCS packet).
    if (packets_.SendBNLSPacket(id) == SendResult::NotConnected) {
        console_.AddChat(text::kBnlsNotConnected, colors::Orange);
        // Without its version check the logon could only wait until the server gives up on it.
        if (id == kBnlsVersionCheck) {
            awaitingVersionCheck_ = false;
            control_.Disconnect();
        }
    }
}

// WORD total length (header included), BYTE id, body
void AuthCheck::ParseBNLS(std::string_view arrival) {
    bnlsBuffer_.append(arrival);
    if (parsingBnls_) return;  // the running call takes these bytes in turn
    parsingBnls_ = true;
    struct Done {
        AuthCheck& self;
        ~Done() {
            self.bnlsBuffer_.erase(0, self.bnlsHead_);
            self.bnlsHead_ = 0;
            self.parsingBnls_ = false;
        }
    } done{*this};

    while (bnlsBuffer_.size() - bnlsHead_ >= kBnlsHeader) {
        const std::string_view unread = std::string_view(bnlsBuffer_).substr(bnlsHead_);
        const std::size_t length = static_cast<uint8_t>(unread[0]) |
                                   (static_cast<std::size_t>(static_cast<uint8_t>(unread[1])) << 8);
        if (length < kBnlsHeader) {
            // Nothing after a length this short can be trusted to start a packet.
            console_.AddChat(text::kBnlsBrokenStream, colors::Orange);
            const bool logonWaits = awaitingVersionCheck_;
            resetBnlsStream();
            control_.closeBnls();
            if (logonWaits) control_.Disconnect();
            return;
        }
        if (unread.size() < length) break;
        const auto id = static_cast<uint8_t>(unread[2]);
        // The reader holds its own copy: a handler may reset the stream under it.
        Packet body(unread.substr(kBnlsHeader, length - kBnlsHeader));
        bnlsHead_ += length;
        handleBnlsPacket(id, body);
    }
}

void AuthCheck::resetBnlsStream() {
    bnlsBuffer_.clear();
    bnlsHead_ = 0;
    awaitingVersionCheck_ = false;
}

void AuthCheck::handleBnlsPacket(uint8_t id, Packet& p) {
    switch (id) {
        case kBnlsChooseNlsRevision:  // DWORD accepted (1)
            if (p.GetDWORD() != 1) console_.AddChat(text::kNlsRevisionRejected, colors::Orange);
            break;
        case kBnlsAuthorize:  // DWORD server code
            packets_.InsertDWORD(BnlsChecksum(config_.BNLSPassword, static_cast<uint32_t>(p.GetDWORD())));
            sendBnls(kBnlsAuthorizeProof);
            break;
        case kBnlsAuthorizeProof:  // DWORD status (0 = authorised); some servers append more
            if (p.GetDWORD() == 0) {
                console_.AddChat(text::kAuthorized, colors::Green);
            } else {
                console_.AddChat(text::kUnauthorized, colors::Yellow);
            }
            if (isWarcraft3(logon_.varProduct)) {
                packets_.InsertDWORD(2);
                sendBnls(kBnlsChooseNlsRevision);
            }
            control_.startBNCSIfIdle();
            break;
        case kBnlsVersionCheck:
            onVersionCheckAnswer(p);
            break;
        default:
            console_.AddChat(text::kUnknownBnlsPacket, colors::Orange);
            break;
    }
}

// DWORD success (0 = failed); when non-zero: DWORD version, DWORD checksum, NT file information,
// DWORD cookie, DWORD version byte
void AuthCheck::onVersionCheckAnswer(Packet& p) {
    if (!awaitingVersionCheck_) return;
    awaitingVersionCheck_ = false;

    const std::string& data = p.GetData();
    const uint32_t success = static_cast<uint32_t>(p.GetDWORD());
    const uint32_t version = static_cast<uint32_t>(p.GetDWORD());
    const uint32_t checksum = static_cast<uint32_t>(p.GetDWORD());
    const std::size_t infoEnd = p.Position() == 12 ? data.find('\0', 12) : std::string::npos;
    // An answer cut short counts as a refusal rather than a 0x51 built from zeros.
    const bool complete = infoEnd != std::string::npos && data.size() - infoEnd - 1 >= 8;
    if (success == 0 || !complete) {
        console_.AddChat(text::kVersionCheckFailed, colors::Orange);
        control_.closeBnls();
        control_.Disconnect();
        resetBnlsStream();
        return;
    }
    logon_.ExeVersion = version;
    logon_.ExeChecksum = checksum;
    logon_.ExeInfo = p.GetString();
    p.GetDWORD();  // cookie: only one request is ever open
    logon_.BnlsVerByte = static_cast<uint32_t>(p.GetDWORD());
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
