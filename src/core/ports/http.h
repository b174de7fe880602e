// Asynchronous HTTP GET. The answer arrives later on the event loop; a time-out or error gives ok == false.
#pragma once

#include <functional>
#include <string>

namespace quarvel {

struct HttpResult {
    bool ok = false;
    std::string body;  // raw bytes of the response body
};

class Http {
  public:
    virtual ~Http() = default;
    // Starts a GET; `done` is called exactly once, unless cancel() comes first.
    virtual void get(const std::string& url, int timeoutMs, std::function<void(HttpResult)> done) = 0;
    // Drops any request still running; its callback is never called.
    virtual void cancel() = 0;
};

}  // namespace quarvel
