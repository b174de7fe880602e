// The channel sweep: "/who <channel>" is asked, and every listed user below the starter's access is
// banned, squelched, shitlisted or exiled as the list comes back in information lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "channel/line_queue.h"
#include "core/console.h"
#include "core/ports/timers.h"
#include "moderation/stored_lists.h"
#include "users/user_access.h"

namespace quarvel {

class ChannelSweep {
  public:
    enum Mode : uint8_t { None = 0, Ban = 1, Squelch = 2, Shitlist = 3, Exile = 4 };

    ChannelSweep(Timers& timers, Console& console, LineQueue& queue, StoredLists& lists,
                 const UserAccess& users);

    void StartSweep(std::string_view channel, int16_t access, uint8_t mode);
    // Every information line that is no ban, unban, kick or heir notice while a sweep runs.
    void SweepLine(std::string_view text);
    void EndSweep();
    [[nodiscard]] uint8_t SweepMode() const { return SweepMode_; }
    void stop();

  private:
    // One listed user: the access and safelist tests under the listed form, the actions under `name`.
    void sweepUser(std::string_view listed, std::string_view name);
    // A list of blank-separated names, as the other server family writes it; false when `names` holds
    // something that is no name.
    bool blankSeparatedList(std::string_view names);
    void done();

    Console& console_;
    LineQueue& queue_;
    StoredLists& lists_;
    const UserAccess& users_;
    uint8_t SweepMode_ = None;
    int16_t SweepAccess_ = 0;
    // The other family's list has begun: further lines of names may follow until the timer ends it.
    bool blankListRunning_ = false;
    std::unique_ptr<Timer> timChannel_;
};

}  // namespace quarvel
