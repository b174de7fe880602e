// The server's side of the NLS (SRP) logon, written apart from the client code it checks: verifier, B, and
// the proofs M1 and M2 the client and server must agree on. Numbers are 32 little-endian bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::test::nls {

using Bytes32 = std::array<std::uint8_t, 32>;
using Digest = std::array<std::uint8_t, 20>;

struct ServerProof {
    Digest m1;  // what the client's 0x54 must carry
    Digest m2;  // what the server answers with
};

// v = g^x mod N with x = SHA1(salt || SHA1(NAME ":" PASSWORD)); empty when OpenSSL fails.
[[nodiscard]] std::optional<Bytes32> verifier(std::string_view accountName, std::string_view password,
                                              const Bytes32& salt);

// B = (v + g^b) mod N.
[[nodiscard]] std::optional<Bytes32> serverKey(const Bytes32& verifier, const Bytes32& privateB);

// S = (A * v^u)^b mod N, then K, M1 and M2. Empty when A mod N is 0 (an SRP server must refuse it).
[[nodiscard]] std::optional<ServerProof> expectedProof(std::string_view accountName, const Bytes32& salt,
                                                       const Bytes32& verifier, const Bytes32& clientKey,
                                                       const Bytes32& privateB);

}  // namespace quarvel::test::nls
