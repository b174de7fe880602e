// The one product table agrees with itself and with every reader of it.
#include "core/products.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bnet/hash_files.h"
#include "core/profiles.h"
#include "fakes/temp_folder.h"

namespace quarvel {
namespace {

// For each row, the wire code must be the readable code reversed and sit at the same index of
// kProductCodes. Both isKnownProduct and productOf must find it by the wire code and not by the
// readable one. The warcraft3 and expansionKey flags must match exactly the listed codes.
TEST(Products, OneTableForEveryFact) {
    for (std::size_t i = 0; i < kProducts.size(); ++i) {
        const Product& p = kProducts[i];
        SCOPED_TRACE(std::string(p.code));
        std::string reversed(p.wire);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(reversed, p.code);  // the wire order is the readable code backwards
        EXPECT_EQ(std::string(kProductCodes[i]), p.wire);
        EXPECT_TRUE(isKnownProduct(p.wire));
        EXPECT_FALSE(isKnownProduct(p.code));
        EXPECT_EQ(&productOf(p.wire), &p);
        EXPECT_EQ(p.warcraft3, p.code == "WAR3" || p.code == "W3XP");
        EXPECT_EQ(p.expansionKey, p.code == "W3XP" || p.code == "D2XP");
        EXPECT_TRUE(p.known());
    }
    // findProduct gives null for an unknown code. productOf instead returns a product whose
    // known() is false, which callers can still read fields from.
    EXPECT_EQ(findProduct("WAR3"), nullptr);  // readable codes are not wire codes
    EXPECT_FALSE(productOf("XXXX").known());
    EXPECT_FALSE(productOf("").warcraft3);
}

// HashFilePaths must take its folder, reported names and file names from the same table row as the
// product.
TEST(Products, GameFilesComeFromTheTable) {
    test::TempFolder dir;
    BotFolder folder(dir.path());
    for (const Product& p : kProducts) {
        SCOPED_TRACE(std::string(p.code));
        const HashFiles files = HashFilePaths(p.wire, folder);
        EXPECT_TRUE(files.knownProduct);
        EXPECT_EQ(files.folder, p.folders[0]);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(files.reportedNames[i], p.reported[i]);
            EXPECT_EQ(files.paths[i].filename(), p.files[i]);
        }
    }
}

}  // namespace
}  // namespace quarvel
