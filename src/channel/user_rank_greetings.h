// The greetings of the rank table, as the greeter asks for them.
#pragma once

#include <optional>
#include <string>

#include "channel/later_subsystems.h"
#include "users/ranks.h"

namespace quarvel {

class UserRankGreetings final : public RankGreetings {
  public:
    explicit UserRankGreetings(const Ranks& ranks) : ranks_(ranks) {}

    [[nodiscard]] std::optional<std::string> rankGreeting(const std::string& name) const override {
        return ranks_.rankGreeting(name);
    }

  private:
    const Ranks& ranks_;
};

}  // namespace quarvel
