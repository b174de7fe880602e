// The channel sweep: "/who <channel>" is asked, and every listed user below the starter's access is
// banned, squelched, shitlisted or exiled as the list comes back in information lines. The bot itself,
// safelisted users and users the starter may not moderate are passed over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "channel/line_queue.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ports/timers.h"
#include "moderation/stored_lists.h"
#include "users/user_access.h"

namespace quarvel {

class ChannelSweep {
  public:
    enum Mode : uint8_t { None = 0, Ban = 1, Squelch = 2, Shitlist = 3, Exile = 4 };

    ChannelSweep(Timers& timers, Console& console, const ChatState& chat, LineQueue& queue,
                 StoredLists& lists, const UserAccess& users);

    // `speaker` started the sweep with `access` (the bot's own name for the console).
    void StartSweep(std::string_view channel, std::string_view speaker, int16_t access, uint8_t mode);
    // Every information line that is no ban, unban, kick or heir notice while a sweep runs.
    void SweepLine(std::string_view text);
    void EndSweep();
    [[nodiscard]] uint8_t SweepMode() const { return SweepMode_; }
    void stop();

  private:
    // One listed user, as the server wrote him ("[NAME]" for an operator).
    void sweepUser(std::string_view listed);
    [[nodiscard]] bool spared(std::string_view name) const;
    // A list of blank-separated names, as the other server family writes it; false when `names` holds
    // something that is no name.
    bool blankSeparatedList(std::string_view names);
    void done();

    Console& console_;
    const ChatState& chat_;
    LineQueue& queue_;
    StoredLists& lists_;
    const UserAccess& users_;
    uint8_t SweepMode_ = None;
    int16_t SweepAccess_ = 0;
    std::string speaker_;
    // The other family's list has begun: further lines of names may follow until the timer ends it.
    bool blankListRunning_ = false;
    std::unique_ptr<Timer> timChannel_;
};

}  // namespace quarvel
