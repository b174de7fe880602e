// libFuzzer target: arbitrary bytes on the chat socket and on the BNLS socket of a connected bot.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "connection_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh bot per input, so an input's coverage does not hang on what the inputs before it left behind.
    auto h = std::make_unique<quarvel::test::ConnectionHarness>();
    h->connectDirect();
    h->bnls.injectConnected();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the socket and a split point, so packets also arrive in pieces.
    if (bytes.empty()) return 0;
    const auto control = static_cast<uint8_t>(bytes[0]);
    const std::string_view rest = bytes.substr(1);
    const size_t split = rest.empty() ? 0 : control % (rest.size() + 1);
    if (control & 0x80) {
        h->connection.auth().ParseBNLS(rest.substr(0, split));
        h->connection.auth().ParseBNLS(rest.substr(split));
    } else {
        h->bnet.injectData(rest.substr(0, split));
        h->bnet.injectData(rest.substr(split));
    }
    return 0;
}
