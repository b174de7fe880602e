// The parts of the program without a window that need no process: the choice of the bot folder and the
// console cut into lines for terminals.
#include <gtest/gtest.h>

#include <map>

#include "app/attach_client.h"
#include "app/headless_desktop.h"
#include "app/launch_options.h"
#include "app/terminal_console.h"
#include "core/colors.h"

using namespace quarvel;

namespace {

// Builds an environment lookup over a copied map; names that are not in the map give nullopt.
EnvLookup envOf(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

// Flattens the folder choice into one string, prefixing errors with "error: ", so each case
// compares against a single expected value.
std::string folderOrError(const FolderRequest& request, const EnvLookup& env) {
    const auto chosen = chooseBotFolder(request, env);
    if (const auto* error = std::get_if<std::string>(&chosen)) return "error: " + *error;
    return std::get<std::filesystem::path>(chosen).string();
}

}  // namespace

// --folder wins, then a writable install folder, then XDG_DATA_HOME if absolute, then HOME; --bot
// names a subfolder and defaults to "default".
TEST(BotFolderChoice, FollowsTheSwitchesThenTheInstallThenXdg) {
    const EnvLookup xdg = envOf({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/op"}});
    const EnvLookup homeOnly = envOf({{"HOME", "/home/op"}});
    const EnvLookup relativeXdg = envOf({{"XDG_DATA_HOME", "data"}, {"HOME", "/home/op"}});
    const EnvLookup emptyXdg = envOf({{"XDG_DATA_HOME", ""}, {"HOME", "/home/op"}});
    struct Case {
        std::optional<std::string> folder, bot;
        bool programWritable;
        EnvLookup env;
        std::string expected;
    };
    // A relative or empty XDG_DATA_HOME is ignored in favour of HOME, and a relative HOME is an
    // error.
    const Case cases[] = {
        {"/srv/b", std::nullopt, false, xdg, "/srv/b"},
        {std::nullopt, std::nullopt, true, xdg, "/opt/quarvel"},  // a copy unpacked by hand keeps its folder
        {std::nullopt, std::nullopt, false, xdg, "/data/quarvel/default"},
        {std::nullopt, std::nullopt, false, homeOnly, "/home/op/.local/share/quarvel/default"},
        {std::nullopt, std::nullopt, false, relativeXdg, "/home/op/.local/share/quarvel/default"},
        {std::nullopt, std::nullopt, false, emptyXdg, "/home/op/.local/share/quarvel/default"},
        {std::nullopt, "mybot", false, envOf({{"HOME", "op"}}),
         "error: neither XDG_DATA_HOME nor HOME names a folder for the bot; give --folder"},
        {std::nullopt, "mybot", true, xdg, "/data/quarvel/mybot"},
        {std::nullopt, "mybot", false, homeOnly, "/home/op/.local/share/quarvel/mybot"},
        {"/srv/b", "mybot", false, xdg, "error: --folder and --bot cannot be used together"},
        {std::nullopt, std::nullopt, false, envOf({}),
         "error: neither XDG_DATA_HOME nor HOME names a folder for the bot; give --folder"},
    };
    for (const Case& c : cases) {
        // The install folder is always /opt/quarvel; only whether it is writable changes from case
        // to case.
        FolderRequest request{c.folder, c.bot, "/opt/quarvel", c.programWritable};
        EXPECT_EQ(folderOrError(request, c.env), c.expected)
            << c.folder.value_or("-") << " " << c.bot.value_or("-");
    }
}

TEST(BotFolderChoice, RefusesBotNamesThatLeaveTheBotsHome) {
    const EnvLookup env = envOf({{"HOME", "/home/op"}});
    // Empty, dot, path-separating, absolute, control-character and escape names are all refused
    // before any folder is built.
    for (const std::string name : {"", ".", "..", "../etc", "a/b", "a\nb", "/etc", "/", "x/../../..", "\x1b[2J"}) {
        FolderRequest request{std::nullopt, name, "/opt/quarvel", false};
        EXPECT_EQ(folderOrError(request, env).rfind("error: ", 0), 0u) << name;
    }
    EXPECT_TRUE(validBotName("my.bot-2_x"));
}

// Only system folders count, and only by their full paths: a nested usr/bin under a home folder
// and the root folder are not system folders.
TEST(BotFolderChoice, SystemProgramFoldersAreNeverBotFolders) {
    EXPECT_TRUE(isSystemFolder("/usr/bin"));
    EXPECT_TRUE(isSystemFolder("/usr/local/bin/"));
    EXPECT_TRUE(isSystemFolder("/bin"));
    EXPECT_FALSE(isSystemFolder("/opt/quarvel"));
    EXPECT_FALSE(isSystemFolder("/home/op/usr/bin"));
    EXPECT_FALSE(isSystemFolder("/"));
}

// A display counts only when DISPLAY or WAYLAND_DISPLAY is set and not empty, or when
// QT_QPA_PLATFORM is set.
TEST(DisplayChoice, AnyDisplayOrExplicitPlatformKeepsTheWindow) {
    EXPECT_FALSE(displayAvailable(envOf({})));
    EXPECT_FALSE(displayAvailable(envOf({{"DISPLAY", ""}})));
    EXPECT_TRUE(displayAvailable(envOf({{"DISPLAY", ":0"}})));
    EXPECT_TRUE(displayAvailable(envOf({{"WAYLAND_DISPLAY", "wayland-0"}})));
    EXPECT_TRUE(displayAvailable(envOf({{"QT_QPA_PLATFORM", "offscreen"}})));
}

namespace {

// The console writes a line as its time stamp, then its segments; the break comes before the next line.
struct ConsoleFeed {
    // Counts the flush requests the console makes; a request is made when an update ends with text
    // still held.
    int flushes = 0;
    TerminalConsole console{[this] { ++flushes; }};
    std::vector<std::string> lines;
    ConsoleFeed() {
        console.addListener([this](const ConsoleLine& line) { lines.push_back(line.plain()); });
    }
    // Writes one event: a white time stamp, preceded by a break unless it is the first line, then
    // green text.
    void line(std::string_view text, bool first = false) {
        console.beginUpdate();
        console.append(first ? "[12:00:00]" : "\r\n[12:00:00]", colors::White, 8);
        console.append(text, colors::Green, 8);
        console.endUpdate();
    }
};

}  // namespace

// A line is handed to listeners only when a later break arrives or flush runs; ending an update
// just asks for a flush.
TEST(TerminalConsole, LinesEndAtTheNextBreakOrWhenTheEventIsDone) {
    ConsoleFeed f;
    f.line("one", true);
    EXPECT_TRUE(f.lines.empty());
    EXPECT_EQ(f.flushes, 1);
    f.line("two");  // in the same event: the break ends "one"
    EXPECT_EQ(f.lines, std::vector<std::string>{"[12:00:00]one"});
    // The flush emits "two" and consumes the pending break, so the next line does not start with
    // an empty line.
    f.console.flush();
    EXPECT_EQ(f.lines.back(), "[12:00:00]two");
    // The break before the next line was spent by the flush: no empty line.
    f.line("three");
    // Text appended before the flush joins the open line, and the second flush finds nothing left
    // to send.
    f.console.append(" and more", colors::Yellow, 8);  // a continuation before the event ends
    f.console.flush();
    f.console.flush();
    EXPECT_EQ(f.lines,
              (std::vector<std::string>{"[12:00:00]one", "[12:00:00]two", "[12:00:00]three and more"}));
    // Text with its own breaks gives several lines; an empty line stays.
    f.line("a\r\n\r\nb");
    f.console.flush();
    EXPECT_EQ(std::vector<std::string>(f.lines.end() - 3, f.lines.end()),
              (std::vector<std::string>{"[12:00:00]a", "", "b"}));
}

// 250 lines pass through and the backlog keeps the newest kBacklog of them; front 50 and back 249
// make that 200.
TEST(TerminalConsole, KeepsTheNewestLinesForLateTerminals) {
    ConsoleFeed f;
    for (int i = 0; i < 250; ++i) {
        f.line(std::to_string(i), i == 0);
        f.console.flush();
    }
    ASSERT_EQ(f.console.backlog().size(), TerminalConsole::kBacklog);
    EXPECT_EQ(f.console.backlog().front().plain(), "[12:00:00]50");
    EXPECT_EQ(f.console.backlog().back().plain(), "[12:00:00]249");
}

// Control bytes in chat text, including the 7-bit escape, the bell and C1 controls, each become
// '?', while tab is kept.
TEST(TerminalConsole, ChatTextCannotSteerTheTerminal) {
    ConsoleFeed f;
    // An escape sequence and a bell; a C1 command introducer in UTF-8; Windows-1252 text with an
    // unassigned byte (read as a C1 control).
    f.line("a\x1b]0;pwned\x07z", true);
    f.line(
        "\xC2\x9B"
        "2J\t!");
    f.line("caf\xE9 \x9D.");
    f.console.flush();
    // Bytes that are not valid UTF-8 are read as Windows-1252 and written out as UTF-8, and the
    // unassigned byte becomes '?'.
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[12:00:00]a?]0;pwned?z", "[12:00:00]?2J\t!",
                                                 "[12:00:00]caf\xC3\xA9 ?."}));
}

// With colour on, each segment gets a 24-bit foreground sequence and the line ends with a reset;
// withoutColours strips them back to the plain form.
TEST(TerminalConsole, RendersColoursOrPlainText) {
    ConsoleLine line{{{"[12:00:00]", colors::White}, {"hi", colors::Orange}}};
    EXPECT_EQ(renderLine(line, false), "[12:00:00]hi\n");
    const std::string coloured = renderLine(line, true);
    EXPECT_EQ(coloured, "\x1b[38;2;255;255;255m[12:00:00]\x1b[38;2;255;128;0mhi\x1b[0m\n");
    EXPECT_EQ(withoutColours(coloured), "[12:00:00]hi\n");
}

// The hooks supply the yes or no answer, collect a report of each answered box and count
// endProgram calls.
TEST(HeadlessDesktop, AnswersWithoutAskingAndSaysWhat) {
    bool accept = false;
    int ended = 0;
    std::vector<std::string> reports;
    HeadlessDesktop desktop;
    desktop.setHooks({[&accept] { return accept; },
                      [&reports](const std::string& r) { reports.push_back(r); }, [&ended] { ++ended; }});
    std::vector<bool> answers;
    desktop.yesNoBox("Join Clan X [XX]?\r\nAccept?", "Clan Invitation",
                     [&](bool yes) { answers.push_back(yes); });
    accept = true;
    desktop.yesNoBox("Join Clan X [XX]?", "Clan Invitation", [&](bool yes) { answers.push_back(yes); });
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    ASSERT_EQ(reports.size(), 2u);
    // The report shows the box title and its text with breaks turned into spaces, the answer given
    // and the setting that would change it.
    EXPECT_EQ(reports[0],
              "[No window] Clan Invitation: \"Join Clan X [XX]?  Accept?\" answered No (set [Clan] "
              "AcceptInvites=True to accept).");

    // An input box gets no answer: the callback receives nullopt and the report says it was left
    // unanswered.
    std::optional<std::string> email = "unset";
    desktop.inputBox("Enter an e-mail to register to this account:", "Quarvel", "",
                     [&](std::optional<std::string> a) { email = std::move(a); });
    EXPECT_EQ(email, std::nullopt);
    EXPECT_NE(reports.back().find("left unanswered"), std::string::npos);

    // Window state and splash calls are accepted without effect, and endProgram reaches the end
    // hook once.
    desktop.setWindowState(WindowState::Hidden);
    desktop.showSplash();
    desktop.endProgram();
    EXPECT_EQ(ended, 1);
}
