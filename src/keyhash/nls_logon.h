// The SRP-style logon of Warcraft III (logon type 2): verifier, A, and the client proof M1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keyhash/bytes.h"

namespace quarvel::keyhash {

using Bytes32 = std::array<std::uint8_t, 32>;

struct NlsProof {
    Digest m1;  // client proof, packet 0x54
    Digest m2;  // what the server's proof must equal
};

// One logon's values. Every number is 32 little-endian bytes; the account name and password are
// upper-cased (ASCII) for hashing only. Empty results mean OpenSSL failed or the server's key is unsafe.
class NlsLogon {
  public:
    // `privateKey` must come from a cryptographically secure source; it is read little-endian mod N.
    NlsLogon(std::string_view accountName, std::string_view password,
             std::span<const std::uint8_t, 32> privateKey);
    ~NlsLogon();
    NlsLogon(const NlsLogon&) = delete;
    NlsLogon& operator=(const NlsLogon&) = delete;

    const std::string& accountName() const { return name_; }

    // A = g^a mod N, for packet 0x53.
    [[nodiscard]] std::optional<Bytes32> publicKey() const;

    // v = g^x mod N for a new account's salt, for packet 0x52.
    [[nodiscard]] std::optional<Bytes32> verifier(std::span<const std::uint8_t, 32> salt) const;

    // Empty when B mod N is 0 or u is 0 (an SRP server must never send those).
    [[nodiscard]] std::optional<NlsProof> proof(std::span<const std::uint8_t, 32> serverKey,
                                                std::span<const std::uint8_t, 32> salt) const;

  private:
    // x = SHA1(salt || SHA1(NAME ":" PASSWORD)), as bytes.
    Digest privateX(std::span<const std::uint8_t, 32> salt) const;

    std::string name_;
    std::string upperName_;
    std::string upperPassword_;
    Bytes32 privateKey_;
};

}  // namespace quarvel::keyhash
