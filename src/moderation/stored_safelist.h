// The safelist as the rank system changes it: the stored lists behind the users' own interface.
#pragma once

#include <string_view>

#include "moderation/stored_lists.h"
#include "users/safelist_changes.h"

namespace quarvel {

class StoredSafelist final : public SafelistChanges {
  public:
    explicit StoredSafelist(StoredLists& lists) : lists_(lists) {}

    [[nodiscard]] bool IsOnSafelist(std::string_view name) const override {
        return lists_.IsOnSafelist(name);
    }
    void AddToSafelist(std::string_view name) override { lists_.AddToSafelist(name); }
    void RemoveFromSafelist(std::string_view name) override { (void)lists_.RemoveFromSafelist(name); }

  private:
    StoredLists& lists_;
};

}  // namespace quarvel
