// Host look-ups that wait until the test answers them, as a name service would.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/host_lookup.h"

namespace quarvel::test {

class FakeHostLookup : public HostLookup {
  public:
    AsyncCall lookupIpv4(const std::string& host, Done done) override;

    // Names the service knows; dotted addresses need no entry.
    std::map<std::string, Ipv4Address> names;

    // Answers the look-ups still waiting, in order, from `names` and dotted addresses (nullopt otherwise).
    void answerAll();
    // Answers the index-th look-up ever started, if it still waits.
    void answer(std::size_t index, std::optional<Ipv4Address> address);

    [[nodiscard]] std::vector<std::string> hosts() const;  // of every look-up started
    [[nodiscard]] std::size_t waiting() const;
    [[nodiscard]] std::size_t cancelled() const;

  private:
    struct Request {
        std::string host;
        Done done;
        bool waiting = true;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Request>> requests_;
};

}  // namespace quarvel::test
