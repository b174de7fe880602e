// Integer handles for the logon code's decoder and NLS contexts, owned by the table.
#pragma once

#include <climits>
#include <cstddef>
#include <map>
#include <memory>

namespace quarvel::keyhash {

// Handles are never reused while the table lives (after 2^31 creations they start again at 1, skipping live
// ones), so a stale handle finds nothing. Past `maxLive` live entries the oldest is dropped: a caller
// that forgets to free cannot grow the table without bound.
template <typename T>
class HandleTable {
  public:
    explicit HandleTable(std::size_t maxLive) : maxLive_(maxLive) {}

    int add(std::unique_ptr<T> value) {
        if (entries_.size() >= maxLive_) entries_.erase(entries_.begin());
        do {
            next_ = (next_ == INT_MAX) ? 1 : next_ + 1;
        } while (entries_.count(next_) != 0);
        entries_.emplace(next_, std::move(value));
        return next_;
    }

    T* find(int handle) const {
        const auto it = entries_.find(handle);
        return it == entries_.end() ? nullptr : it->second.get();
    }

    void remove(int handle) { entries_.erase(handle); }
    std::size_t size() const { return entries_.size(); }

  private:
    std::size_t maxLive_;
    int next_ = 0;
    std::map<int, std::unique_ptr<T>> entries_;
};

}  // namespace quarvel::keyhash
