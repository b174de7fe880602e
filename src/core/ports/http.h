// Asynchronous downloads (the news text).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/ports/async_call.h"

namespace quarvel {

struct HttpResult {
    bool ok = false;
    std::string body;  // raw bytes of the response body
};

class Http {
  public:
    virtual ~Http() = default;
    // Starts a GET. `done` runs exactly once, later on the event loop, unless the returned handle is
    // destroyed or cancelled first; then it never runs. Each request has its own handle. A body growing
    // past `maxBytes` is cut off as it arrives and fails the request.
    [[nodiscard]] virtual AsyncCall get(const std::string& url, int timeoutMs, size_t maxBytes,
                                        std::function<void(HttpResult)> done) = 0;
};

}  // namespace quarvel
