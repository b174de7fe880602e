// The file version of a Windows PE executable, from its VS_FIXEDFILEINFO resource.
#pragma once

#include <cstdint>
#include <span>

namespace quarvel::keyhash {

// The low byte of each file-version part packed as major<<24 | minor<<16 | build<<8 | private.
// 0 when the image is not a PE file or has no usable version resource; never reads outside `image`.
[[nodiscard]] std::uint32_t peFileVersion(std::span<const std::uint8_t> image);

}  // namespace quarvel::keyhash
