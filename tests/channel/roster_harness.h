// A roster on fakes: console harness, chat state, a load-mode switch and checks that record, and a view
// whose sink keeps the rows as a widget would show them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "channel/channel_list.h"
#include "channel/load_mode.h"
#include "channel/roster_checks.h"
#include "channel/roster_view.h"
#include "core/chat_state.h"
#include "core/console_harness.h"

namespace quarvel::test {

// LoadMode reports the value last applied, and switches keeps every call in order, repeats
// included.
class FakeLoadMode : public LoadModeSwitch {
  public:
    bool LoadMode() const override { return on; }
    void ApplyLoadMode(bool value) override {
        on = value;
        switches.push_back(value);
    }
    bool on = false;
    std::vector<bool> switches;
};

// Each check appends one text to calls and then runs onCheck with the name, if it is set, so a
// test can act from inside a check.
class RecordingChecks : public RosterChecks {
  public:
    // For example, a check of "bob" with ping 100 and flags 0 records "bot bob 100 0".
    void BotCheck(const std::string& name, int32_t ping, uint32_t flags) override {
        calls.push_back("bot " + name + " " + std::to_string(ping) + " " + std::to_string(flags));
        if (onCheck) onCheck(name);
    }
    void CheckShitlist(const std::string& name) override {
        calls.push_back("shitlist " + name);
        if (onCheck) onCheck(name);
    }
    void LockdownCheck(const std::string& name) override {
        calls.push_back("lockdown " + name);
        if (onCheck) onCheck(name);
    }
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCheck;
};

class RecordingSink : public RosterViewSink {
  public:
    void insert(size_t row, std::string_view text, int icon, std::string_view toolTip) override {
        // On failure the gtest assertion returns from insert without inserting; a row equal to the
        // current size appends.
        ASSERT_LE(row, rows.size());
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(row),
                    RosterLine{std::string(text), icon, std::string(toolTip)});
    }
    void remove(size_t row) override {
        ASSERT_LT(row, rows.size());
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
    }
    void clear() override { rows.clear(); }
    void setHeading(std::string_view text) override { heading = text; }
    // Reports shown, which a test can clear to give the view a hidden list.
    bool listShown() const override { return shown; }

    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const RosterLine& r : rows) n.push_back(r.text);
        return n;
    }

    std::vector<RosterLine> rows;
    std::string heading = "Quarvel";
    bool shown = true;
};

struct RosterHarness {
    ConsoleHarness out;
    ChatState chat;
    FakeLoadMode loadMode;
    RecordingChecks checks;
    RecordingSink sink;
    // Members are built in declaration order, and roster takes view, out and loadMode, so those
    // must come before it.
    RosterView view{chat, sink};
    ChannelList roster{out.settings, chat, out.console, loadMode, view};

    RosterHarness() { chat.CurrentChannel = "Op Quarvel"; }

    // Adds with ping 100 and an empty text; the product is passed both as it is and inside
    // brackets, so "STAR" also gives "[STAR]".
    void join(const std::string& name, uint32_t flags = 0, const std::string& product = "STAR") {
        roster.add(name, 100, "", product, flags, "[" + product + "]");
    }
    // Reads the roster's own order, which tests can compare with what the sink shows.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const ChannelUser& u : roster.users()) n.push_back(u.Username);
        return n;
    }
};

}  // namespace quarvel::test
