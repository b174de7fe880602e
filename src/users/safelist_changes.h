// What the rank system does to the safelist: a rank's users are put on it or taken off it. The stored
// lists sit above the users, so they come in through this interface.
#pragma once

#include <string_view>

#include "users/safelist_check.h"

namespace quarvel {

class SafelistChanges : public SafelistCheck {
  public:
    // Neither saves the safelist file.
    virtual void AddToSafelist(std::string_view name) = 0;
    virtual void RemoveFromSafelist(std::string_view name) = 0;
};

}  // namespace quarvel
