// What a front end may ask of the bot: the window, the terminal of a bot without a window and the
// terminals attached to it all go through this one interface. Typed lines, the menu actions, the data
// and saves of the profile, options and user windows, the clan list's actions and the console.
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
#include "core/ports/media_player.h"
#include "core/ports/script_engine.h"
#include "core/ports/timers.h"
#include "core/ports/transport.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "extras/rps/rps_game.h"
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

class BotCore;

class BotControl {
  public:
    // The start-up sequence, run once when the main window is created.
    void Load();
    // Runs the start-up tail once, if Load left it for later: queued right after the main window is first
    // shown or the splash closes.
    void onMainWindowShown();
    [[nodiscard]] bool startupDone() const;

    void mnuReloadAll();  // "&Reload"
    void mnuSaveAll();    // "&Save"
    void mnuReloadSafelist();
    void mnuReloadShitlist();  // the tagbans come with it
    void mnuReloadScripts();   // "Reload Script Files" and Ctrl+S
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

    // A line of the front end's own on the console (and in the log).
    void report(std::string_view text, Color color);
    // A line typed into the input line, already in the bot's 8-bit text.
    void inputLine(std::string_view text);
    void toggleChatLock();
    // "&Connect" and "&Disconnect".
    void mnuConnect();
    void mnuDisconnect();
    // "Disable Chat &GUI" / "Enable Chat &GUI".
    void toggleChatWindow();

    // Hide and show by hot key: hideWindow polls the key through timHide until showWindow.
    void hideWindow();
    void showWindow();
    // The desktop answers whether Ctrl, Shift and the hot key are down; without a probe the window
    // minimises instead of hiding.
    void setHotKeyProbe(std::function<bool(uint8_t key)> probe);

    [[nodiscard]] const BotSettings& settings() const;
    [[nodiscard]] const BotConfig& config() const;
    [[nodiscard]] const ChatState& chat() const;
    [[nodiscard]] const BotFolder& folder() const;
    [[nodiscard]] const ConnectionManager& connection() const;
    // The clan list the clan list widget renders.
    [[nodiscard]] const ClanListModel& clanList() const;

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
    void mnuReloadConfig();
    void mnuReloadSettings();
    void mnuReloadUsers();
    // "Open Bot Folder" and the "Edit ..." items, with the desktop's own handlers.
    void openBotFolder();
    void editBotFile(std::string_view name);
    // "&ReadMe": the project's README.md beside the program or in a folder above it.
    void openReadMe(const std::filesystem::path& programFolder);
    // The last user who whispered the bot, for the input line's "/r ".
    [[nodiscard]] const std::string& lastWhisperer() const;
    // The user list's heading for the channel: its name + "  [" + users in the view + "]".
    [[nodiscard]] std::string channelHeading();
    // The clan list popup, on the member at `index` of the list.
    void clanPromote(size_t index);
    void clanDemote(size_t index);
    void clanRemove(size_t index);
    void clanWebProfile(size_t index, Ladder ladder);
    // The channel list popup's clan items, on a user's name.
    void wc3Invite(const std::string& name);
    void channelWebProfile(std::string_view name, Ladder ladder);
    // The clan list widget follows the list; nullptr before the widget goes.
    void setClanListListener(ClanListListener* listener);
    // The game window (frmRPS) reads and drives the game through this.
    [[nodiscard]] RpsTable& gameTable();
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

  protected:
    explicit BotControl(BotCore& core) : core_(core) {}
    ~BotControl() = default;
    BotControl(const BotControl&) = delete;
    BotControl& operator=(const BotControl&) = delete;

  private:
    BotCore& core_;
};

}  // namespace quarvel
