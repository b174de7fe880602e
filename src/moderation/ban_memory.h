// What a protection ban needs of the stored lists: who is spared, and where a banned name is remembered.
#pragma once

#include <string_view>

#include "users/safelist_check.h"

namespace quarvel {

class BanMemory : public SafelistCheck {
  public:
    // Remembers a banned user so that he is banned again when he returns.
    virtual void AddToAutoBanList(std::string_view name) = 0;
};

}  // namespace quarvel
