/*
 * Flat, handle-based calls over CD-key decoding and hashing (kd_*) and the account logon exchange
 * (nls_*). Each create call stores an entry in a HandleTable and returns its integer handle. Later
 * calls look the entry up and return 0, false or an empty result when the handle is unknown. A key
 * entry keeps its decoded CdKey and the last hash computed, so kd_calculateHash must come before
 * kd_getHash.
 */
#include "keyhash/keyhash_library.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "keyhash/xsha1.h"

namespace quarvel::keyhash {

// Returns true only when RAND_bytes reports success.
bool secureRandom(std::span<std::uint8_t> out) {
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

KeyHashLibrary::KeyHashLibrary(RandomSource random) : random_(std::move(random)) {}

// Runs a known-answer check: both hashes of "abc" are compared with fixed digests, then one
// 16-byte draw is taken from the random source. It returns 1 only when every step passes.
int KeyHashLibrary::kd_init() {
    constexpr Digest kXsha1Abc = {0x7a, 0x7a, 0xf5, 0x7b, 0x99, 0xe9, 0x1b, 0xcc, 0xe6, 0xdc,
                                  0x75, 0xf9, 0x81, 0xfe, 0x22, 0x55, 0xd6, 0xc8, 0x78, 0xab};
    constexpr Digest kSha1Abc = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                 0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    if (xsha1(asBytes("abc")) != kXsha1Abc || sha1(asBytes("abc")) != kSha1Abc) return 0;
    std::array<std::uint8_t, 16> probe{};
    return (random_ && random_(probe)) ? 1 : 0;
}

int KeyHashLibrary::kd_create(std::string_view keyText) {
    auto key = decodeCdKey(keyText);
    // Only text of no format gives -1. A key that fails its own check still gets a handle, and
    // kd_isValid then reports 0 for it.
    if (!key) return -1;
    auto entry = std::make_unique<KeyEntry>();
    entry->key = *key;
    return keys_.add(std::move(entry));
}

int KeyHashLibrary::kd_isValid(int handle) const {
    const KeyEntry* e = keys_.find(handle);
    return (e && e->key.valid) ? 1 : 0;
}

int KeyHashLibrary::kd_calculateHash(int handle, std::uint32_t clientToken, std::uint32_t serverToken) {
    KeyEntry* e = keys_.find(handle);
    // An invalid key's block would be refused, and on official servers can earn a ban.
    if (!e || !e->key.valid) return 0;
    // Each call replaces the stored hash, and the digest size of 20 is returned.
    e->hash = e->key.hash(clientToken, serverToken);
    return static_cast<int>(e->hash->size());
}

int KeyHashLibrary::kd_getHash(int handle, std::span<std::uint8_t> buffer) const {
    const KeyEntry* e = keys_.find(handle);
    // Returns 0 until kd_calculateHash has succeeded for this handle, or when the buffer is
    // shorter than the digest.
    if (!e || !e->hash || buffer.size() < e->hash->size()) return 0;
    std::copy(e->hash->begin(), e->hash->end(), buffer.begin());
    return static_cast<int>(e->hash->size());
}

std::uint32_t KeyHashLibrary::kd_product(int handle) const {
    const KeyEntry* e = keys_.find(handle);
    // Returns 0 for an unknown handle and for an invalid key alike, because invalid keys decode
    // with zero values.
    return e ? e->key.product : 0;
}

std::uint32_t KeyHashLibrary::kd_val1(int handle) const {
    const KeyEntry* e = keys_.find(handle);
    return e ? e->key.publicValue : 0;
}

std::uint32_t KeyHashLibrary::keyLength(int handle) const {
    const KeyEntry* e = keys_.find(handle);
    return e ? e->key.length : 0;
}

void KeyHashLibrary::kd_free(int handle) { keys_.remove(handle); }

int KeyHashLibrary::nls_init(std::string_view accountName, std::string_view password) {
    // Empty names and names containing a zero byte are refused. The 0 returned is never a handle,
    // since handles start at 1.
    if (accountName.empty() || accountName.find('\0') != std::string_view::npos) return 0;
    Bytes32 a;
    // 32 random bytes become the private value. The local copy is wiped once the entry has been
    // built from it.
    if (!random_ || !random_(a)) return 0;
    auto entry = std::make_unique<NlsEntry>(accountName, password, a);
    OPENSSL_cleanse(a.data(), a.size());
    return nls_.add(std::move(entry));
}

bool KeyHashLibrary::nls_get_A(int handle, std::span<std::uint8_t> out) {
    NlsEntry* e = nls_.find(handle);
    if (!e || out.size() < 32) return false;
    // The public key is computed on first request and cached in the entry.
    if (!e->publicKey) e->publicKey = e->logon.publicKey();
    if (!e->publicKey) return false;
    std::copy(e->publicKey->begin(), e->publicKey->end(), out.begin());
    return true;
}

bool KeyHashLibrary::nls_get_M1(int handle, std::span<std::uint8_t> out,
                                std::span<const std::uint8_t> serverKey, std::span<const std::uint8_t> salt) {
    if (out.size() < 20) return false;
    // Zeroing first means every later failure leaves the first 20 bytes as zeros.
    std::fill_n(out.begin(), 20, std::uint8_t{0});
    const NlsEntry* e = nls_.find(handle);
    if (!e || serverKey.size() < 32 || salt.size() < 32) return false;
    const auto proof = e->logon.proof(serverKey.first<32>(), salt.first<32>());
    if (!proof) return false;
    std::copy(proof->m1.begin(), proof->m1.end(), out.begin());
    return true;
}

int KeyHashLibrary::nls_account_create(int handle, std::span<std::uint8_t> buffer) {
    const NlsEntry* e = nls_.find(handle);
    if (!e) return 0;
    const std::string& name = e->logon.accountName();
    // The output is a 32-byte salt, then the verifier, the name and a terminating zero. needed is
    // the name length plus 65, so the name "bob" needs 68 bytes.
    const std::size_t needed = name.size() + 65;
    if (buffer.size() < needed || needed > static_cast<std::size_t>(INT_MAX)) return 0;
    Bytes32 salt;
    // A fresh salt is drawn on each call, so repeated calls produce different salts and verifiers.
    if (!random_ || !random_(salt)) return 0;
    const auto v = e->logon.verifier(salt);
    if (!v) return 0;
    auto out = std::copy(salt.begin(), salt.end(), buffer.begin());
    out = std::copy(v->begin(), v->end(), out);
    out = std::copy(name.begin(), name.end(), out);
    *out = 0;
    return static_cast<int>(needed);
}

void KeyHashLibrary::nls_free(int handle) { nls_.remove(handle); }

}  // namespace quarvel::keyhash
