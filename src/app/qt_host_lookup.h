// Asynchronous IPv4 name lookup on the name service, for the SOCKS4 proxy target.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quarvel {

class QtHostLookup : public QObject {
  public:
    using Done = std::function<void(std::optional<std::array<uint8_t, 4>>)>;
    // `done` runs later on the event loop with the first IPv4 address, or nullopt; never after this object is
    // gone.
    void lookup(const std::string& host, Done done);
};

}  // namespace quarvel
