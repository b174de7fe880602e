// Values of one logon: the profile copies taken at each attempt and what the exchange fills in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

struct LogonState {
    // Copied from the profile at each connection attempt.
    std::string varUser;
    std::string varPass;
    std::string varCDkey;
    std::string varCDkey2;
    std::string varProduct;  // four characters in wire order, e.g. "RATS"
    std::string varServer;
    std::string varHome;
    std::string varProxy;
    bool Spoof = false;  // the profile's 0 ms ping switch, latched at the attempt

    // From the server's authentication info (0x50).
    uint32_t ClientToken = 0;
    uint32_t ServerToken = 0;
    std::string MpqFileTime;  // 8 bytes, passed on unchanged
    std::string MpqFileName;
    std::string ChecksumFormula;

    // Results of the version check.
    uint32_t ExeVersion = 0;
    uint32_t ExeChecksum = 0;
    std::string ExeInfo;
    uint32_t BnlsVerByte = 0;  // last version byte reported by BNLS; kept across connections

    int NlsHandle = 0;  // open NLS context of the key hashing library, 0 when none
};

[[nodiscard]] inline bool isWarcraft3(std::string_view product) {
    return product == "3RAW" || product == "PX3W";
}
[[nodiscard]] inline bool hasExpansionKey(std::string_view product) {
    return product == "PX2D" || product == "PX3W";
}

}  // namespace quarvel
