// Decoder of the 26-character key format.
#pragma once

#include <string_view>

#include "keyhash/cd_key.h"

namespace quarvel::keyhash {

// `key` is 26 characters of the format's alphabet (checked by the caller). Sets out.valid and the values.
void decodeKey26(std::string_view key, CdKey& out);

}  // namespace quarvel::keyhash
