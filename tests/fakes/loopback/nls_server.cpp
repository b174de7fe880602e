/*
 * Computes, with OpenSSL big numbers over one fixed 32-byte modulus and generator, the values a
 * fake server needs to check a client logon: the password verifier, the server's public key B, and
 * the two 20-byte proofs. Every number crosses the interface as 32 little-endian bytes, read in
 * with le and written out with toLe32. Each function builds its own Group, so calls share no state
 * and can run in any order. expectedProof calls serverKey itself, so callers pass only the private
 * b. Any OpenSSL failure gives an empty optional rather than a partial result.
 */
#include "fakes/loopback/nls_server.h"

#include <openssl/bn.h>
#include <openssl/sha.h>

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quarvel::test::nls {
namespace {

// Stored little-endian like every other number here; these same bytes are also hashed as they are
// into M1.
constexpr Bytes32 kModulusLe = {0x87, 0xc7, 0x23, 0x85, 0x65, 0xf6, 0x16, 0x12, 0xd9, 0x12, 0x32,
                                0xc7, 0x78, 0x6c, 0x97, 0x7e, 0x55, 0xb5, 0x92, 0xa0, 0x8c, 0xb6,
                                0x86, 0x21, 0x03, 0x18, 0x99, 0x61, 0x8b, 0x1a, 0xff, 0xf8};
constexpr unsigned kGenerator = 47;

// These deleters let unique_ptr own each BIGNUM and BN_CTX, so every early return below frees
// them.
struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Ctx = std::unique_ptr<BN_CTX, CtxFree>;

// With a null target BN_lebin2bn allocates a new BIGNUM, and on failure the result is null, which
// every caller tests before use.
Bn le(std::span<const std::uint8_t> bytes) {
    return Bn(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

Bn fresh() { return Bn(BN_new()); }

// Pads to exactly 32 bytes with zeros at the high end; a value wider than 32 bytes makes
// BN_bn2lebinpad return -1, giving empty.
std::optional<Bytes32> toLe32(const BIGNUM* b) {
    Bytes32 out;
    if (BN_bn2lebinpad(b, out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size())) {
        return std::nullopt;
    }
    return out;
}

// The parts are copied into one buffer and hashed as a single message, so sha1({a, b}) is SHA1 of
// a followed by b.
Digest sha1(std::initializer_list<std::span<const std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (auto p : parts) all.insert(all.end(), p.begin(), p.end());
    Digest out;
    SHA1(all.data(), all.size(), out.data());
    return out;
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// ASCII-only and locale-free: bytes outside a to z pass through unchanged, so "QuarvelBot" becomes
// "QUARVELBOT".
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

struct Group {
    Ctx ctx{BN_CTX_new()};
    Bn n = le(kModulusLe);
    Bn g = fresh();
    // ok() also sets g, so it must run before g is used; the && chain skips BN_set_word when any
    // allocation failed.
    bool ok() { return ctx && n && g && BN_set_word(g.get(), kGenerator); }
};

}  // namespace

std::optional<Bytes32> verifier(std::string_view accountName, std::string_view password,
                                const Bytes32& salt) {
    // Both parts are uppercased, so names or passwords differing only in letter case give the same
    // verifier.
    const std::string userPass = upper(accountName) + ":" + upper(password);
    const Digest inner = sha1({bytesOf(userPass)});
    // The 20-byte digest x is then read little-endian as the exponent.
    const Digest x = sha1({salt, inner});
    Group grp;
    Bn bx = le(x), v = fresh();
    if (!grp.ok() || !bx || !v || !BN_mod_exp(v.get(), grp.g.get(), bx.get(), grp.n.get(), grp.ctx.get())) {
        return std::nullopt;
    }
    return toLe32(v.get());
}

std::optional<Bytes32> serverKey(const Bytes32& verifierLe, const Bytes32& privateB) {
    Group grp;
    Bn v = le(verifierLe), b = le(privateB), gb = fresh(), bigB = fresh();
    if (!grp.ok() || !v || !b || !gb || !bigB ||
        !BN_mod_exp(gb.get(), grp.g.get(), b.get(), grp.n.get(), grp.ctx.get()) ||
        !BN_mod_add(bigB.get(), v.get(), gb.get(), grp.n.get(), grp.ctx.get())) {
        return std::nullopt;
    }
    return toLe32(bigB.get());
}

std::optional<ServerProof> expectedProof(std::string_view accountName, const Bytes32& salt,
                                         const Bytes32& verifierLe, const Bytes32& clientKey,
                                         const Bytes32& privateB) {
    // B is rebuilt from b so that M1 hashes exactly the bytes serverKey produces.
    const auto bigBLe = serverKey(verifierLe, privateB);
    if (!bigBLe) return std::nullopt;

    // u is the one number read big-endian: the first four bytes of SHA1(B).
    const Digest hb = sha1({*bigBLe});
    const unsigned long u =
        std::uint32_t{hb[0]} << 24 | std::uint32_t{hb[1]} << 16 | std::uint32_t{hb[2]} << 8 | hb[3];

    Group grp;
    Bn a = le(clientKey), v = le(verifierLe), b = le(privateB), vu = fresh(), base = fresh(), s = fresh(),
       uu = fresh();
    // A is reduced mod N in place before the zero test, so a clientKey equal to N is refused just
    // like an all-zero one.
    if (!grp.ok() || !a || !v || !b || !vu || !base || !s || !uu || !BN_set_word(uu.get(), u) ||
        !BN_nnmod(a.get(), a.get(), grp.n.get(), grp.ctx.get())) {
        return std::nullopt;
    }
    if (BN_is_zero(a.get())) return std::nullopt;
    // S = (A * v^u)^b mod N, built in three steps: vu = v^u, base = A * vu, then s = base^b.
    if (!BN_mod_exp(vu.get(), v.get(), uu.get(), grp.n.get(), grp.ctx.get()) ||
        !BN_mod_mul(base.get(), a.get(), vu.get(), grp.n.get(), grp.ctx.get()) ||
        !BN_mod_exp(s.get(), base.get(), b.get(), grp.n.get(), grp.ctx.get())) {
        return std::nullopt;
    }
    const auto sLe = toLe32(s.get());
    if (!sLe) return std::nullopt;

    // S is split into its even- and odd-indexed bytes, each half is hashed, and the two digests
    // are interleaved into the 40-byte K: k[0] = he[0], k[1] = ho[0], up to k[39] = ho[19].
    std::array<std::uint8_t, 16> even, odd;
    for (std::size_t i = 0; i < 16; ++i) {
        even[i] = (*sLe)[2 * i];
        odd[i] = (*sLe)[2 * i + 1];
    }
    const Digest he = sha1({even}), ho = sha1({odd});
    std::array<std::uint8_t, 40> k;
    for (std::size_t i = 0; i < 20; ++i) {
        k[2 * i] = he[i];
        k[2 * i + 1] = ho[i];
    }

    // The generator is hashed as one byte, so this conversion keeps only its low 8 bits.
    const std::uint8_t g = kGenerator;
    const Digest hg = sha1({std::span(&g, 1)}), hn = sha1({kModulusLe});
    Digest i;
    for (std::size_t j = 0; j < i.size(); ++j) i[j] = hg[j] ^ hn[j];
    const Digest hu = sha1({bytesOf(upper(accountName))});

    ServerProof out;
    // M1 hashes I, SHA1 of the uppercased name, salt, A as the client sent it (not reduced), B and
    // K in that order; M2 then hashes A, M1 and K.
    out.m1 = sha1({i, hu, salt, clientKey, *bigBLe, k});
    out.m2 = sha1({clientKey, out.m1, k});
    return out;
}

}  // namespace quarvel::test::nls
