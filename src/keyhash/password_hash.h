// Password hashes of the old logon (packets 0x3D, 0x3A and the password change).
#pragma once

#include <cstdint>
#include <string_view>

#include "keyhash/bytes.h"

namespace quarvel::keyhash {

// Broken SHA-1 of the password with ASCII letters lower-cased; no terminating zero is hashed.
[[nodiscard]] Digest hashPassword(std::string_view password);

// Broken SHA-1 of clientToken, serverToken (little-endian) and hashPassword(password).
[[nodiscard]] Digest doubleHashPassword(std::string_view password, std::uint32_t clientToken,
                                        std::uint32_t serverToken);

}  // namespace quarvel::keyhash
