// The loaded connection profile.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel {

// A realm server address used when a profile names none.
inline constexpr const char* kDefaultRealmServer = "63.240.202.139";

// Largest values the quota keys take: beyond them the limiter's millisecond arithmetic would overflow, and
// no server counts that way.
inline constexpr int32_t kMaxQuotaSeconds = 86400;
inline constexpr int32_t kMaxQuotaValue = 1000000;

// How the outgoing queue paces its lines: by the send credit (with the server's quota, when known), by the
// server's quota alone, or by the credit until the server shows that it keeps a quota of its own.
enum class Pacing { Credit, Quota, Auto };

struct BotConfig {
    std::string BNLSPassword;  // emptied whenever a profile loads
    std::string home;          // home channel, without surrounding blanks
    bool plug = false;         // the profile's 0 ms ping switch
    std::string username;
    std::string password;
    std::string cdkey;
    std::string expkey;
    std::string product;  // four characters in wire order, e.g. "RATS"
    std::string server;
    std::string trigger;  // "." when the profile gives none; empty before any profile loads
    bool autoconnect = false;
    bool usebnls = true;
    // The server's own line quota, read from the profile and never written back; 0 means not set. The
    // limiter is on when lines, seconds and wrap are all set.
    int32_t quotalines = 0;    // the units of the window plus a new line's must stay below this
    int32_t quotaseconds = 0;  // length of the window
    int32_t quotawrap = 0;     // characters per unit
    int32_t quotamaxline = 0;  // longer talk and whispers are split
    Pacing pacing = Pacing::Auto;
};

}  // namespace quarvel
