// The join screening and the sweep on fakes: the real stored lists in a temporary folder, flood guard,
// password guard and roster, a recording protection queue and a user table in a map.
#pragma once

#include "../channel/roster_harness.h"
#include "moderation/channel_sweep.h"
#include "moderation/join_screen.h"
#include "moderation_fakes.h"

namespace quarvel::test {

struct ScreenHarness : ConsoleHarness {
    ChatState chat;
    BotConfig config;
    FakeProtectionQueue queue;
    FakeUserAccess users;
    StoredLists lists{console, folder};
    FakeLoadMode loadMode;
    RecordingSink sink;
    RosterView rosterView{chat, sink};
    ChannelList roster{settings, chat, console, loadMode, rosterView};
    FloodGuard flood{{clock, console, settings, chat, config, queue, lists, users, [] {}}};
    PasswordGuard password{settings, queue, flood};
    JoinScreen screen{{console, settings, chat, queue, roster, lists, flood, password, users}};
    ChannelSweep sweep{clock, console, chat, queue, lists, users};

    ScreenHarness() {
        chat.HaveOps = true;
        chat.BotName = "QuarvelBot";
        config.trigger = ".";
        clock.setTick(100000);
    }
    // The packet path and the join handler's screening, as the dispatcher runs them.
    ScreenedJoin join(const std::string& name, const std::string& statstring = "RATS 0 0 0 0 0 0 0 0 RATS",
                      uint32_t flags = 0, int32_t ping = 50) {
        screen.PreScreenJoin(name, name);
        screen.ScreenBots(name, ping, flags);
        return screen.ScreenJoin(name, flags, ping, statstring);
    }
    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
};

}  // namespace quarvel::test
