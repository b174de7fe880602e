// Printable hex dump of a packet for the console and the debug log.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// 16 bytes a line: "0010:  41 00 42 ...  A.B.............", lines joined by CR LF, no line break at the end.
[[nodiscard]] std::string HexDump(std::string_view bytes);

}  // namespace quarvel
