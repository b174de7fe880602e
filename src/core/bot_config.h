// The loaded connection profile.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel {

// A realm server address used when a profile names none.
inline constexpr const char* kDefaultRealmServer = "63.240.202.139";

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
};

}  // namespace quarvel
