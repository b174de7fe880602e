// The composition root: one Bot owns every subsystem and the shared chat state. The program builds one
// with the Qt bindings of the ports; a test builds one with fakes in a temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bnet/connection_manager.h"
#include "bnet/packet_buffer.h"
#include "channel/channel_module.h"
#include "channel/chat_dispatch.h"
#include "channel/user_rank_greetings.h"
#include "clan/clan_module.h"
#include "commands/command_module.h"
#include "core/bot_config.h"
#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "core/log_files.h"
#include "core/module.h"
#include "core/module_list.h"
#include "core/news.h"
#include "core/options_form.h"
#include "core/ports/clock.h"
#include "core/ports/console_sink.h"
#include "core/ports/desktop.h"
#include "core/ports/host_lookup.h"
#include "core/ports/http.h"
#include "core/ports/script_engine.h"
#include "core/ports/timers.h"
#include "core/ports/transport.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "keyhash/keyhash_library.h"
#include "moderation/moderation_module.h"
#include "moderation/stored_lists.h"
#include "moderation/stored_safelist.h"
#include "scripting/script_objects.h"
#include "scripting/scripts_module.h"
#include "users/last_seen.h"
#include "users/mail_store.h"
#include "users/ranks_module.h"
#include "users/user_editor.h"
#include "users/users_module.h"

namespace quarvel {

struct BotPorts {
    Clock& clock;
    Timers& timers;
    ConsoleSink& console;
    Desktop& desktop;
    Http& http;
    Transport& bnet;  // the chat server socket
    Transport& bnls;  // the logon server socket
    HostLookup& hostLookup;
    RosterViewSink& roster;  // the user list beside the chat view
    // Standard error in the program: notices that must be seen even when the console cannot be logged.
    std::ostream& errors;
    ScriptEngine& scriptEngine;  // runs the owner's scripts
};

// What a test (or another front end) adds to a bot.
struct BotOptions {
    // Modules that run after the bot's own, in the order given.
    std::vector<Module*> extraModules;
    // The servers' ports; tests point them at loopback servers.
    uint16_t bnetPort = ConnectionManager::kBnetPort;
    uint16_t bnlsPort = ConnectionManager::kBnlsPort;
    // Commands added to the bot's own, e.g. a test's recording handlers.
    std::function<void(CommandRegistry&)> registerCommands = {};
    // A test of the program's own handling of a failing module asks for it in every build.
    ModuleFaults moduleFaults = kDefaultModuleFaults;
};

// The Bot relays the connection's session events to its modules and its chat events to the chat event
// handlers (the connection is built before the subsystems that need it, the handlers after all of them).
class Bot : private SessionEvents, private ChatEventHandler {
  public:
    static constexpr int kVersionMajor = 1;
    static constexpr int kVersionMinor = 9;
    static constexpr int kVersionRevision = 0;
    static constexpr const char* kContactAddress = "quarvel-bot@quarvel.net";

    Bot(const BotPorts& ports, std::filesystem::path folder, BotOptions options = {});
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // The start-up sequence, run once when the main window is created.
    void Load();
    // Runs the start-up tail once, if Load left it for later: queued right after the main window is first
    // shown or the splash closes.
    void onMainWindowShown();
    [[nodiscard]] bool startupDone() const { return StartupDone_; }

    void mnuReloadAll();  // "&Reload"
    void mnuSaveAll();    // "&Save"
    void mnuReloadSafelist() { lists_.LoadSafelist(); }
    void mnuReloadShitlist() { lists_.LoadShitlist(); }  // the tagbans come with it
    void mnuReloadScripts() { scripts_.LoadScripts(); }  // "Reload Script Files" and Ctrl+S
    void getNewsFromInet();
    // Writes the log footer and saves every file, once; the window then closes and the program ends.
    void shutdown();
    // The desktop asks before logging out: everything is saved, but the bot runs on in case the logout is
    // cancelled; the window's close then ends it.
    void logoutSave();
    // "&Quit": closes the chat connection, then shuts down and ends the program.
    void mnuQuit();
    // The main window closed by any means (its button, SIGTERM, logout): save and end, hidden or not.
    void windowClosed();

    // A line typed into the input line, already in the bot's 8-bit text.
    void inputLine(std::string_view text);
    void toggleChatLock() { console_.toggleChatLock(); }
    // "&Connect" and "&Disconnect".
    void mnuConnect() { connection_.Connect(); }
    void mnuDisconnect() { connection_.DisconnectByCommand(); }
    // "Disable Chat &GUI" / "Enable Chat &GUI".
    void toggleChatWindow();

    // Hide and show by hot key: hideWindow polls the key through timHide until showWindow.
    void hideWindow();
    void showWindow();
    // The desktop answers whether Ctrl, Shift and the hot key are down; without a probe the window
    // minimises instead of hiding.
    void setHotKeyProbe(std::function<bool(uint8_t key)> probe) { hotKeyDown_ = std::move(probe); }

    [[nodiscard]] const BotSettings& settings() const { return settings_; }
    [[nodiscard]] const BotConfig& config() const { return config_; }
    [[nodiscard]] const ChatState& chat() const { return chat_; }
    [[nodiscard]] const BotFolder& folder() const { return folder_; }
    [[nodiscard]] const ConnectionManager& connection() const { return connection_; }
    // The clan list the clan list widget renders.
    [[nodiscard]] const ClanListModel& clanList() const { return clan_.list(); }

    // Main window, tray icon and clan list (frmMain, TrayControl, lstClan):
    // A line handed to the command parser as the bot's own name from the console (the user list popup).
    void consoleCommand(std::string_view text);
    // A line sent as typed but without the script event (the multi-line paste): "/" lines to the command
    // parser, others queued at priority 1.
    void sendLine(std::string_view text);
    // "Add to Friends List".
    void addToFriends(std::string_view name);
    // Ctrl+J: JoinLeaveMsg in memory only, with its notice.
    void toggleJoinLeaveMsg();
    // "Reload Config File", "Reload Settings File", "Reload Users File".
    void mnuReloadConfig() { profiles_.reloadConfig(); }
    void mnuReloadSettings();
    void mnuReloadUsers() { users_.load(); }
    // "Open Bot Folder" and the "Edit ..." items, with the desktop's own handlers.
    void openBotFolder();
    void editBotFile(std::string_view name);
    // "&ReadMe": the project's README.md beside the program or in a folder above it.
    void openReadMe(const std::filesystem::path& programFolder);
    // The last user who whispered the bot, for the input line's "/r ".
    [[nodiscard]] const std::string& lastWhisperer() const { return channel_.state().LastWhisperer; }
    // The user list's heading for the channel: its name + "  [" + users in the view + "]".
    [[nodiscard]] std::string channelHeading() { return channel_.view().countHeading(); }
    // The clan list popup, on the member at `index` of the list.
    void clanPromote(size_t index) { clan_.actions().promote(index); }
    void clanDemote(size_t index) { clan_.actions().demote(index); }
    void clanRemove(size_t index) { clan_.actions().remove(index); }
    void clanWebProfile(size_t index, Ladder ladder) { clan_.actions().webProfile(index, ladder); }
    // The channel list popup's clan items, on a user's name.
    void wc3Invite(const std::string& name) { clan_.actions().invite(name); }
    void channelWebProfile(std::string_view name, Ladder ladder) {
        clan_.actions().channelWebProfile(name, ladder);
    }
    // The clan list widget follows the list; nullptr before the widget goes.
    void setClanListListener(ClanListListener* listener) { clan_.setListListener(listener); }
    // Profile window and options window.
    [[nodiscard]] Profiles::Window openProfileWindow();
    void profileWindowSelect(Profiles::Window& window, int index);
    void profileWindowAdd(Profiles::Window& window);
    void profileWindowRemove(Profiles::Window& window);  // the owner has confirmed
    void profileWindowRename(Profiles::Window& window);
    // "&Save": saves the profile shown, makes it the one in force and loads it.
    void profileWindowSave(Profiles::Window& window);
    // "&Cancel" or closing the window: the profile in force is again the one settings.ini names.
    void profileWindowCancel();
    // "&Save Settings" of the options window.
    void saveOptions(const OptionsFields& fields);
    // The user editor (frmUsers); the about window and the splash need nothing of the bot.
    // Rows for opening the editor: every user, in table order.
    [[nodiscard]] std::vector<UserRow> userEditorRows() const;
    // The editor's "Save": the owner's edits laid over the table as it is now (flags kept by name, users
    // added meanwhile kept), then users.txt written.
    void saveUserEditor(const std::vector<UserRow>& rows);

  private:
    void startupTail();
    void writeLogHeader(std::string_view what);
    void onSecondTick();
    void onMinuteTick();
    void onHideTick();
    void onFatalError();
    void saveAll(const SaveMode& mode);

    // SessionEvents
    void logonStarted(const Product& product) override;
    void chatEntered() override { modules_.connected(); }
    void sessionEnded() override { modules_.disconnected(); }
    bool otherPacket(uint8_t id, Packet& body) override;

    // ChatEventHandler
    void onChatEvent(const ChatEvent& event) override { dispatcher_.onChatEvent(event); }
    void OnEnterChat(uint32_t session, const std::string& uniqueName, const std::string& statstring,
                     const std::string& account) override {
        if (session == connection_.session()) clan_.OnEnterChat(connection_.product());
        dispatcher_.OnEnterChat(session, uniqueName, statstring, account);
    }

    BotPorts ports_;
    BotFolder folder_;
    BotSettings settings_;
    BotConfig config_;
    IniFiles ini_;
    LogFiles logs_;
    Console console_;
    Settings settingsFile_;
    Profiles profiles_;
    News news_;
    keyhash::KeyHashLibrary keyHash_;
    ChatState chat_;
    std::mt19937 random_;  // the queue's random load-mode delay
    // Stand-ins for the subsystems that are not built yet; each is replaced when its subsystem lands.
    NoGameYet noGame_;
    // Every subsystem, in dependency order; the lifecycle runs over them in this order.
    ModuleList modules_;
    // Built early: the channel pauses scripts, the commands and the chat events raise them. The objects
    // scripts see come after the parts they reach.
    ScriptsModule scripts_;
    // The stored lists come before the users, whose access rules ask the safelist.
    StoredLists lists_;
    ConnectionManager connection_;
    UsersModule users_;
    // The rank system changes the safelist and gives the greeter its greetings.
    StoredSafelist rankSafelist_;
    RanksModule ranks_;
    UserRankGreetings rankGreetings_;
    ChannelModule channel_;
    ModerationModule moderation_;
    // After the lists: the saves and loads run users, lists, last-seen.
    LastSeenList lastSeen_;
    MailStore mail_;
    CommandModule commands_;
    ScriptObjects scriptObjects_;
    ClanModule clan_;
    // The chat event handlers, built last: they call every subsystem.
    ChatDispatcher dispatcher_;
    std::function<bool(uint8_t)> hotKeyDown_;

    bool StartupDone_ = false;
    bool tailPending_ = false;
    bool shutdownDone_ = false;
    bool hotKeyWarned_ = false;
    bool keyDecoderChecked_ = false;

    std::unique_ptr<Timer> sectimer_;
    std::unique_ptr<Timer> timerSIDNuLL_;
    std::unique_ptr<Timer> timHide_;
};

}  // namespace quarvel
