// The products the bot can log on as: one row per product, read by the profile loader, the logon, the
// version check and the game-file test alike.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarvel {

struct Product {
    // Four characters as the profile stores them and 0x50 and 0x0B carry them ("RATS").
    std::string_view wire;
    // The same code read the right way round ("STAR").
    std::string_view code;
    uint32_t verByte = 0;       // built-in version byte of 0x50
    uint32_t bnlsId = 0;        // product id of the BNLS version check; 0 for no product
    bool expansionKey = false;  // a second (expansion) CD-key goes with the product key
    bool warcraft3 = false;     // logs on through NLS (0x53/0x54) and carries a clan
    // Sub-folders of the bot folder that may hold the game files, in the order they are looked in.
    std::array<std::string_view, 2> folders;
    std::array<std::string_view, 3> files;     // the usual spelling of the three hashed game files
    std::array<std::string_view, 3> reported;  // as the pre-connect test names them, each after a blank

    [[nodiscard]] bool known() const { return bnlsId != 0; }
};

// In the order of the profile window's option buttons.
inline constexpr std::array<Product, 7> kProducts = {{
    {"RATS",
     "STAR",
     0xCF,
     1,
     false,
     false,
     {"star", ""},
     {"starcraft.exe", "storm.dll", "battle.snp"},
     {" starcraft.exe", " storm.dll", " battle.snp"}},
    {"PXES",
     "SEXP",
     0xCF,
     2,
     false,
     false,
     {"star", ""},
     {"starcraft.exe", "storm.dll", "battle.snp"},
     {" starcraft.exe", " storm.dll", " battle.snp"}},
    {"3RAW",
     "WAR3",
     0x15,
     7,
     false,
     true,
     {"war3", ""},
     {"war3.exe", "Storm.dll", "Game.dll"},
     {" war3.exe", " Storm.dll", " Game.dll"}},
    {"PX3W",
     "W3XP",
     0x15,
     8,
     true,
     true,
     {"war3", ""},
     {"war3.exe", "Storm.dll", "Game.dll"},
     {" war3.exe", " Storm.dll", " Game.dll"}},
    {"VD2D",
     "D2DV",
     0x0B,
     4,
     false,
     false,
     {"d2dv", ""},
     {"Game.exe", "Bnclient.dll", "D2Client.dll"},
     {" Game.exe", " Bnclient.dll", " D2client.dll"}},
    {"PX2D",
     "D2XP",
     0x0B,
     5,
     true,
     false,
     {"d2xp", ""},
     {"Game.exe", "Bnclient.dll", "D2Client.dll"},
     {" Game.exe", " Bnclient.dll", " D2client.dll"}},
    // Warcraft II installs use either folder name.
    {"NB2W",
     "W2BN",
     0x4F,
     3,
     false,
     false,
     {"w2bn", "war2"},
     {"WarCraft II BNE.exe", "storm.dll", "battle.snp"},
     {" WarCraft II BNE.exe", " storm.dll", " battle.snp"}},
}};

// What an unknown code stands for: no version byte, no BNLS id, one key, no game files.
inline constexpr Product kUnknownProduct{};

// The row of a wire code, or nullptr.
[[nodiscard]] const Product* findProduct(std::string_view wire);
// The row of a wire code, or kUnknownProduct.
[[nodiscard]] const Product& productOf(std::string_view wire);

}  // namespace quarvel
