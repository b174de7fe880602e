// The composition root: one Bot owns every subsystem and the shared chat state. The program builds one
// with the Qt bindings of the ports; a test builds one with fakes in a temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bnet/connection_manager.h"
#include "bnet/packet_buffer.h"
#include "core/bot_config.h"
#include "core/bot_folder.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "core/log_files.h"
#include "core/news.h"
#include "core/periodic_duties.h"
#include "core/ports/clock.h"
#include "core/ports/console_sink.h"
#include "core/ports/desktop.h"
#include "core/ports/host_lookup.h"
#include "core/ports/http.h"
#include "core/ports/timers.h"
#include "core/ports/transport.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "keyhash/keyhash_library.h"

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
};

// Until the channel layer exists, chat and session events of the connection go nowhere.
class NoChannelYet : public ChatEventHandler, public SessionEvents {
  public:
    void onChatEvent(const ChatEvent&) override {}
    void OnEnterChat(uint32_t, const std::string&, const std::string&, const std::string&) override {}
    void logonStarted(const Product&) override {}
    void chatEntered() override {}
    void sessionEnded() override {}
    bool otherPacket(uint8_t, Packet&) override { return false; }
};

class Bot {
  public:
    static constexpr int kVersionMajor = 1;
    static constexpr int kVersionMinor = 9;
    static constexpr int kVersionRevision = 0;
    static constexpr const char* kContactAddress = "quarvel-bot@quarvel.net";

    Bot(const BotPorts& ports, std::filesystem::path folder);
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
    void getNewsFromInet();
    // Writes the log footer and saves every file, once; the window then closes and the program ends.
    void shutdown();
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

    [[nodiscard]] BotSettings& settings() { return settings_; }
    [[nodiscard]] BotConfig& config() { return config_; }
    [[nodiscard]] Console& console() { return console_; }
    [[nodiscard]] Profiles& profiles() { return profiles_; }
    [[nodiscard]] Settings& settingsFile() { return settingsFile_; }
    [[nodiscard]] PeriodicDuties& duties() { return duties_; }
    [[nodiscard]] AutosaveSavers& autosaveSavers() { return savers_; }
    [[nodiscard]] PacketBuffer& packets() { return packets_; }
    [[nodiscard]] ConnectionManager& connection() { return connection_; }
    [[nodiscard]] ChatState& chat() { return chat_; }
    [[nodiscard]] const BotFolder& folder() const { return folder_; }
    [[nodiscard]] bool QuietSave() const { return QuietSave_; }

  private:
    void startupTail();
    void writeLogHeader(std::string_view what);
    void onSecondTick();
    void onMinuteTick();
    void onIdleTick();
    void onHideTick();
    void onFatalError();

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
    PacketBuffer packets_;
    keyhash::KeyHashLibrary keyHash_;
    ChatState chat_;
    NoChannelYet noChannel_;
    ConnectionManager connection_;
    PeriodicDuties duties_;
    AutosaveSavers savers_;
    AutosaveCycle autosave_;
    std::function<bool(uint8_t)> hotKeyDown_;
    std::function<void()> afterSettingsRead_;  // ranks and last-seen follow the settings

    bool StartupDone_ = false;
    bool tailPending_ = false;
    bool shutdownDone_ = false;
    bool QuietSave_ = false;
    bool hotKeyWarned_ = false;

    std::unique_ptr<Timer> sectimer_;
    std::unique_ptr<Timer> timerSIDNuLL_;
    std::unique_ptr<Timer> IdleTimer_;
    std::unique_ptr<Timer> timHide_;
};

}  // namespace quarvel
