// The one safelist question the user database asks, so it needs no moderation headers.
#pragma once

#include <string_view>

namespace quarvel {

class SafelistCheck {
  public:
    virtual ~SafelistCheck() = default;
    [[nodiscard]] virtual bool IsOnSafelist(std::string_view name) const = 0;
};

// Until the stored lists exist nobody is safelisted; the moderation module's list takes its place.
class NoSafelistYet final : public SafelistCheck {
  public:
    [[nodiscard]] bool IsOnSafelist(std::string_view) const override { return false; }
};

}  // namespace quarvel
