// What the exchange of one logon fills in; the values it starts from are in the LogonAttempt.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel {

struct LogonState {
    // The connection number: bumped whenever the logon state is reset or a new chat socket starts, so
    // whatever belongs to an ended session can be told apart.
    uint32_t session = 0;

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

}  // namespace quarvel
