/*
 * Scripted IPv4 look-ups. Each lookupIpv4 call stores a shared Request that waits until the test
 * answers it, either by index or through answerAll. The returned AsyncCall marks the same Request
 * cancelled instead. Because both sides clear waiting first, a cancel after an answer or an answer
 * after a cancel does nothing. Requests are never removed, so indices stay stable and hosts(),
 * waiting() and cancelled() count over every look-up started.
 */
#include "fakes/fake_host_lookup.h"

#include <arpa/inet.h>

#include <cstring>

namespace quarvel::test {

AsyncCall FakeHostLookup::lookupIpv4(const std::string& host, Done done) {
    auto request = std::make_shared<Request>(Request{host, std::move(done)});
    requests_.push_back(request);
    return AsyncCall([request] {
        if (!request->waiting) return;
        request->waiting = false;
        request->cancelled = true;
    });
}

void FakeHostLookup::answer(std::size_t index, std::optional<Ipv4Address> address) {
    if (index >= requests_.size()) return;
    const std::shared_ptr<Request> request = requests_[index];
    // waiting is cleared before done runs, so done runs at most once, even if it calls answer()
    // again for the same index.
    if (!request->waiting) return;
    request->waiting = false;
    request->done(address);
}

void FakeHostLookup::answerAll() {
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        // The host is copied because answer() runs done, which may start new look-ups and
        // reallocate requests_. Since size() is reread each turn, those new look-ups are answered
        // in the same pass.
        const std::string host = requests_[i]->host;
        std::optional<Ipv4Address> address;
        if (auto known = names.find(host); known != names.end()) {
            address = known->second;
        } else if (in_addr numeric{}; inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
            Ipv4Address bytes{};
            std::memcpy(bytes.data(), &numeric.s_addr, 4);
            address = bytes;
        }
        // Hosts found in neither place get nullopt; look-ups no longer waiting are skipped inside
        // answer().
        answer(i, address);
    }
}

std::vector<std::string> FakeHostLookup::hosts() const {
    std::vector<std::string> all;
    for (const auto& r : requests_) all.push_back(r->host);
    return all;
}

std::size_t FakeHostLookup::waiting() const {
    std::size_t n = 0;
    for (const auto& r : requests_) n += r->waiting ? 1 : 0;
    return n;
}

std::size_t FakeHostLookup::cancelled() const {
    std::size_t n = 0;
    for (const auto& r : requests_) n += r->cancelled ? 1 : 0;
    return n;
}

}  // namespace quarvel::test
