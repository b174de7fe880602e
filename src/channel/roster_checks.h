// The checks runBanCheck applies to every user present; the protection features provide them.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel {

class RosterChecks {
  public:
    virtual ~RosterChecks() = default;
    // Mode 0: the bot heuristics of the flood protection.
    virtual void BotCheck(const std::string& name, int32_t ping, uint32_t flags) = 0;
    // Mode 1: the shitlist and the tagbans.
    virtual void CheckShitlist(const std::string& name) = 0;
    // Mode 2: bans the user with " [Lockdown]" when below the lockdown level and not safelisted.
    virtual void LockdownCheck(const std::string& name) = 0;
};

}  // namespace quarvel
