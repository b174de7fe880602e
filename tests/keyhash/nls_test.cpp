#include <gtest/gtest.h>

#include <deque>

#include "keyhash/keyhash_library.h"
#include "keyhash/nls_logon.h"
#include "test_util.h"
#include "vectors.h"

namespace quarvel::keyhash {
namespace {

using testing::fromHex;
using testing::toHex;

// Hands out the given byte strings in order, as the private value and then the salt.
RandomSource scripted(std::deque<std::vector<std::uint8_t>> draws) {
    auto queue = std::make_shared<std::deque<std::vector<std::uint8_t>>>(std::move(draws));
    return [queue](std::span<std::uint8_t> out) {
        if (queue->empty() || queue->front().size() != out.size()) return false;
        std::copy(queue->front().begin(), queue->front().end(), out.begin());
        queue->pop_front();
        return true;
    };
}

TEST(Nls, KnownLogons) {
    for (const auto& v : vectors::kNls) {
        SCOPED_TRACE(v.username);
        KeyHashLibrary lib(scripted({fromHex(v.a), fromHex(v.salt)}));
        const int handle = lib.nls_init(v.username, v.password);
        ASSERT_NE(handle, 0);

        std::vector<std::uint8_t> create(std::string_view(v.username).size() + 65);
        EXPECT_EQ(lib.nls_account_create(handle, create), static_cast<int>(create.size()));
        EXPECT_EQ(toHex(create), v.accountCreate);

        std::array<std::uint8_t, 32> a{};
        ASSERT_TRUE(lib.nls_get_A(handle, a));
        EXPECT_EQ(toHex(a), v.publicKey);

        std::array<std::uint8_t, 20> m1{};
        ASSERT_TRUE(lib.nls_get_M1(handle, m1, fromHex(v.serverKey), fromHex(v.salt)));
        EXPECT_EQ(toHex(m1), v.m1);
        lib.nls_free(handle);
    }
}

TEST(Nls, ServerProofAndVerifier) {
    for (const auto& v : vectors::kNls) {
        SCOPED_TRACE(v.username);
        const auto a = fromHex(v.a), salt = fromHex(v.salt), b = fromHex(v.serverKey);
        // Name and password are upper-cased for the hashes only.
        NlsLogon logon(v.username, v.password, std::span<const std::uint8_t, 32>(a.data(), 32));
        const auto proof = logon.proof(std::span<const std::uint8_t, 32>(b.data(), 32),
                                       std::span<const std::uint8_t, 32>(salt.data(), 32));
        ASSERT_TRUE(proof);
        EXPECT_EQ(toHex(proof->m2), v.m2);
        EXPECT_EQ(toHex(*logon.verifier(std::span<const std::uint8_t, 32>(salt.data(), 32))), v.verifier);
    }
    const auto& v = vectors::kNls[0];
    const auto a = fromHex(v.a), salt = fromHex(v.salt);
    NlsLogon typedLower("testuser", "password1", std::span<const std::uint8_t, 32>(a.data(), 32));
    EXPECT_EQ(toHex(*typedLower.verifier(std::span<const std::uint8_t, 32>(salt.data(), 32))), v.verifier);
}

TEST(Nls, UnsafeServerKeysAreRefused) {
    const auto& v = vectors::kNls[0];
    const std::vector<std::uint8_t> zero(32, 0);
    // N itself, little-endian: B mod N is 0.
    const auto n = fromHex("87c7238565f61612d91232c7786c977e55b592a08cb68621031899618b1afff8");
    for (const auto& b : {zero, n}) {
        KeyHashLibrary lib(scripted({fromHex(v.a)}));
        const int handle = lib.nls_init(v.username, v.password);
        std::array<std::uint8_t, 20> m1;
        m1.fill(0xAA);
        EXPECT_FALSE(lib.nls_get_M1(handle, m1, b, fromHex(v.salt)));
        EXPECT_EQ(m1, decltype(m1){});  // nothing stale to send by mistake
    }
}

TEST(Nls, EachLogonDrawsAFreshPrivateValue) {
    KeyHashLibrary lib;
    const int first = lib.nls_init("TestUser", "Password1");
    const int second = lib.nls_init("TestUser", "Password1");
    std::array<std::uint8_t, 32> a1{}, a2{};
    ASSERT_TRUE(lib.nls_get_A(first, a1));
    ASSERT_TRUE(lib.nls_get_A(second, a2));
    EXPECT_NE(a1, a2);
    std::array<std::uint8_t, 32> again{};
    ASSERT_TRUE(lib.nls_get_A(first, again));
    EXPECT_EQ(a1, again);  // A stays the same within one logon
}

TEST(NlsHandles, FailuresAreValuesNotCrashes) {
    KeyHashLibrary lib;
    EXPECT_EQ(lib.nls_init("", "pw"), 0);
    EXPECT_EQ(lib.nls_init(std::string_view("a\0b", 3), "pw"), 0);
    KeyHashLibrary noRandom([](std::span<std::uint8_t>) { return false; });
    EXPECT_EQ(noRandom.nls_init("TestUser", "pw"), 0);

    const int handle = lib.nls_init("TestUser", "pw");
    ASSERT_NE(handle, 0);
    std::vector<std::uint8_t> create(8 + 64);  // one byte short
    EXPECT_EQ(lib.nls_account_create(handle, create), 0);
    std::array<std::uint8_t, 31> shortA{};
    EXPECT_FALSE(lib.nls_get_A(handle, shortA));
    std::array<std::uint8_t, 20> m1{};
    const std::vector<std::uint8_t> b(32, 1), shortSalt(31, 1);
    EXPECT_FALSE(lib.nls_get_M1(handle, m1, b, shortSalt));

    lib.nls_free(handle);
    lib.nls_free(handle);
    std::array<std::uint8_t, 32> a{};
    for (int h : {handle, 0, -1, 4242}) {
        SCOPED_TRACE(h);
        EXPECT_FALSE(lib.nls_get_A(h, a));
        EXPECT_FALSE(lib.nls_get_M1(h, m1, b, b));
        std::vector<std::uint8_t> buffer(100);
        EXPECT_EQ(lib.nls_account_create(h, buffer), 0);
    }
}

}  // namespace
}  // namespace quarvel::keyhash
