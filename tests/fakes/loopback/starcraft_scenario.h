// The StarCraft logon the end-to-end tests share: game files for the local version check in the bot's
// folder, and a server that knows the bot's account and checks its version against those files.
#pragma once

#include <string>

#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/temp_folder.h"

namespace quarvel::test {

// Any bytes will do: both sides hash the same files.
inline void writeHashFiles(const TempFolder& dir) {
    std::string data;
    for (int i = 0; i < 5000; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
    dir.write("star/starcraft.exe", data);
    dir.write("star/storm.dll", data.substr(100));
    dir.write("star/battle.snp", data.substr(0, 1234));
}

inline BncsScenario starcraftScenario(const TempFolder& dir) {
    writeHashFiles(dir);
    BncsScenario s;
    s.product = "STAR";
    s.accountName = "QuarvelBot";
    s.password = "Sesame";
    s.cdKeys = {"1234567890123"};
    s.gameFiles = {dir.path() / "star/starcraft.exe", dir.path() / "star/storm.dll",
                   dir.path() / "star/battle.snp"};
    return s;
}

// The profile lines that log on to that server with local hashing.
inline constexpr const char* kStarcraftProfile =
    "username=QuarvelBot\r\npassword=Sesame\r\ncdkey=1234567890123\r\nproduct=RATS\r\nusebnls=False\r\n";

}  // namespace quarvel::test
