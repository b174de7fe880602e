/*
 * BotCore builds every part of the bot from the given ports and wires them together. The
 * constructor hands each component references to members named before it, registers the modules
 * and every command family, and starts the one-second and one-minute timers that drive the
 * modules. Load prints the banner and loads settings, then runs startupTail at once or, on the
 * default start status, waits until the main window is first shown. startupTail loads the profile
 * and the modules and may connect. shutdown stops the timers, saves once and stops the modules,
 * and only its first call does anything; Bot owns a BotCore and exposes it through BotControl.
 */
#include "app/bot_core.h"
#include "commands/chat_commands.h"
#include "commands/clan_commands.h"
#include "commands/control_commands.h"
#include "commands/info_commands.h"
#include "commands/mail_commands.h"
#include "commands/media_commands.h"
#include "commands/moderation_commands.h"
#include "commands/protection_commands.h"
#include "commands/setting_commands.h"
#include "commands/user_commands.h"
#include "core/colors.h"
#include "core/settings_file.h"
#include "core/time_format.h"
#include "scripting/script_command_family.h"

namespace quarvel {

namespace {
// "v1.9.0": greetings' ^V and the version whisper.
std::string versionText() {
    return "v" + std::to_string(Bot::kVersionMajor) + "." + std::to_string(Bot::kVersionMinor) + "." +
           std::to_string(Bot::kVersionRevision);
}

// Unlike versionText it puts a space after the first dot: versions 1, 9 and 0 read "// v1. 9.0 //"
// before the edition text.
std::string versionBanner() {
    return "// v" + std::to_string(Bot::kVersionMajor) + ". " + std::to_string(Bot::kVersionMinor) + "." +
           std::to_string(Bot::kVersionRevision) + " //" + " (Tamsel Edition)";
}
}  // namespace

// random_ is seeded from std::random_device on each run, and channel_ draws from it through the
// lambda, which returns a value from 0 to max inclusive. winamp_ falls back to noMediaPlayer_ when
// no media player is given. Several components take references to channel_, users_ and moderation_
// parts, so those members are built before their users.
BotCore::BotCore(const BotPorts& ports, std::filesystem::path folder, BotOptions options)
    : ports_(ports),
      folder_(std::move(folder)),
      ini_(folder_),
      logs_(folder_, ports.clock, settings_),
      console_(ports.clock, ports.console, logs_, settings_),
      settingsFile_(settings_, folder_, ini_, console_, ports.desktop),
      profiles_(config_, settings_, folder_, ini_, console_, settingsFile_),
      news_(ports.http, console_, settings_),
      random_(std::random_device{}()),
      winamp_(options.mediaPlayer ? *options.mediaPlayer : noMediaPlayer_, ports.timers, settings_),
      modules_(console_, options.moduleFaults),
      scripts_({ports.scriptEngine, console_, settings_, folder_, ports.clock}),
      lists_(console_, folder_),
      connection_({ports.bnet, ports.bnls, ports.timers, ports.clock, console_, ports.desktop, settings_,
                   config_, chat_, keyHash_, folder_, ports.hostLookup, *this, *this}),
      users_(chat_, console_, folder_, lists_),
      rankSafelist_(lists_),
      ranks_(settings_, chat_, console_, folder_, users_.database(), rankSafelist_),
      rankGreetings_(ranks_.ranks()),
      channel_({ports.timers, ports.clock, console_, settings_, settingsFile_, ini_, config_, chat_,
                connection_, ports.roster, scripts_, rankGreetings_, versionText(),
                [this](uint32_t max) { return std::uniform_int_distribution<uint32_t>(0, max)(random_); }}),
      moderation_({ports.timers, ports.clock, console_, settings_, config_, chat_, channel_.state(),
                   channel_.queue(), channel_.roster(), lists_, users_.access()}),
      lastSeen_({settings_, chat_, users_.access(), ports.clock, console_, folder_}),
      mail_(ports.clock, console_, folder_),
      commands_({settings_, config_, chat_, users_.access(), console_, channel_.queue(), scripts_}),
      scriptObjects_({scripts_, ports.scriptEngine, ports.timers, ports.http, console_, channel_.queue(),
                      commands_, users_.access(), users_.database().table(), lists_, channel_.roster(), chat_,
                      settings_, config_, folder_, ports.clock, channel_.queue(), connection_}),
      clan_({ports.bnet, ports.clock, console_, ports.desktop, settings_, chat_, ranks_.clan(), commands_}),
      game_({channel_.queue(), ports.timers, ports.clock}),
      dispatcher_({console_,
                   ports.clock,
                   ports.desktop,
                   settings_,
                   chat_,
                   channel_.state(),
                   connection_,
                   channel_.roster(),
                   channel_.view(),
                   channel_.queue(),
                   channel_.greeter(),
                   users_.access(),
                   moderation_,
                   moderation_.password(),
                   commands_,
                   lastSeen_,
                   mail_,
                   scripts_,
                   game_,
                   clan_,
                   versionText()}) {
    // Ports are set before any connect, which only happens later in startupTail or on a command.
    connection_.setPorts(options.bnetPort, options.bnlsPort);
    // Each module added here takes part in modules_'s load, save, stop and tick calls below.
    modules_.add(connection_);
    modules_.add(users_);
    modules_.add(channel_);
    modules_.add(moderation_);
    modules_.add(lastSeen_);
    modules_.add(mail_);
    modules_.add(commands_);
    modules_.add(scripts_);
    modules_.add(scriptObjects_);
    modules_.add(clan_);
    // All built-in command families go into the same registry that commands_ parses with.
    registerModerationCommands(commands_.registry(), {chat_, users_.access(), console_, channel_.queue(),
                                                      channel_.roster(), moderation_});
    registerProtectionCommands(
        commands_.registry(),
        {settings_, settingsFile_, chat_, moderation_.flood(), moderation_.password(), channel_.roster(),
         moderation_, channel_.queue(), [this] { channel_.queue().dropQueuedLines(); }});
    registerSettingCommands(commands_.registry(),
                            {settings_, settingsFile_, channel_.queue(), channel_.greeter()});
    registerScriptCommands(commands_.registry(), scripts_, settings_);
    registerUserCommands(commands_.registry(), {settings_, users_.database(), ranks_.ranks()});
    registerMailCommands(commands_.registry(), {users_.database(), mail_});
    registerControlCommands(
        commands_.registry(),
        {chat_,
         config_,
         profiles_,
         channel_.queue(),
         console_,
         ports.desktop,
         {[this](std::string_view channel) { connection_.tcp().JoinChannel(channel); },
          [this] { connection_.tcp().LeaveChat(); }, [this] { channel_.queue().ClearQueues(); },
          [this] { mnuConnect(); }, [this] { windowClosed(); }, [this] { hideWindow(); },
          [this] { showWindow(); }}});
    registerInfoCommands(commands_.registry(), {chat_, config_, settings_, ports.clock, connection_,
                                                channel_.state(), channel_.roster(), users_.database(),
                                                ranks_.ranks(), lastSeen_, channel_.queue(), versionText()});
    registerClanCommands(commands_.registry(), {clan_, users_.access(), channel_.queue()});
    registerChatCommands(commands_.registry(), {users_.access(), channel_.queue(), channel_.roster()});
    registerMediaCommands(commands_.registry(), {winamp_, settings_});
    // Commands from the options are registered after the built-in ones, and extra modules join
    // after the built-in modules.
    if (options.registerCommands) options.registerCommands(commands_.registry());
    for (Module* m : options.extraModules) modules_.add(*m);
    // Defaults and an empty config come first; LoadSettings and reloadConfig in Load and
    // startupTail replace them.
    InitDefaults(settings_);
    config_ = BotConfig{};
    console_.setFatalErrorHandler([this] { onFatalError(); });

    // The second and minute timers run from construction on; timHide_ gets an interval but stays
    // off until hideWindow enables it.
    sectimer_ = ports.timers.createTimer("sectimer", [this] { onSecondTick(); });
    sectimer_->setInterval(1000);
    sectimer_->setEnabled(true);
    timerSIDNuLL_ = ports.timers.createTimer("timerSIDNuLL", [this] { onMinuteTick(); });
    timerSIDNuLL_->setInterval(60000);
    timerSIDNuLL_->setEnabled(true);
    timHide_ = ports.timers.createTimer("timHide", [this] { onHideTick(); });
    timHide_->setInterval(150);
}

BotCore::~BotCore() = default;

// StartStatus 1 minimises and 2 hides, both running the startup tail at once; any other value
// shows the splash and leaves the tail for onMainWindowShown.
void BotCore::Load() {
    console_.AddChat({{"Welcome to Quarvel by The-Zint.", colors::Green},
                      {" (Beta Version) ", colors::Yellow},
                      {versionBanner(), colors::Silver}});
    console_.AddChat({{"E-mail:  ", colors::Green}, {Bot::kContactAddress, colors::Yellow}});
    // The warning also goes to the error stream, since logs cannot be written to an unwritable
    // folder.
    if (!folder_.isWritable()) {
        const std::string notice = "The bot folder " + folder_.root().string() +
                                   " is not writable: settings, lists and logs cannot be saved.";
        console_.AddChat(notice, colors::Orange);
        ports_.errors << "quarvel: " << notice << std::endl;  // the log cannot hold it
    }
    settingsFile_.LoadSettings([this] { ranks_.applyRanksFileSetting(); });
    writeLogHeader("Quarvel Started");
    console_.AddChat(
        {{"To hide the bot, or to show it again press ", colors::Green},
         {"Ctrl + Shift + " + std::string(1, static_cast<char>(settings_.HideKey)), colors::Yellow},
         {".", colors::Green}});
    switch (settings_.StartStatus) {
        case 1:
            ports_.desktop.setWindowState(WindowState::Minimised);
            startupTail();
            break;
        case 2:
            hideWindow();
            startupTail();
            break;
        default:
            ports_.desktop.showSplash();
            tailPending_ = true;  // runs once the main window is first shown
            break;
    }
}

// Runs the tail only when Load deferred it and it has not run yet, so showing the window again
// does nothing.
void BotCore::onMainWindowShown() {
    if (StartupDone_ || !tailPending_) return;
    tailPending_ = false;
    startupTail();
}

// The profile's config is reloaded before the modules load, and autoconnect is read from that
// config.
void BotCore::startupTail() {
    StartupDone_ = true;
    profiles_.reloadConfig();
    modules_.load();
    if (config_.autoconnect) {
        console_.AddChat("Attempting to connect...", colors::Yellow);
        connection_.Connect();
        connection_.enableReconnectTimer();
    }
    if (settings_.GetNews) news_.getNewsFromInet();
}

// Two blank lines and a rule separate each run in the log, then a timestamped line names the
// event.
void BotCore::writeLogHeader(std::string_view what) {
    console_.WriteLogText("\r\n");
    console_.WriteLogText("\r\n");
    console_.WriteLogText("----\r\n");
    console_.WriteLogText("--[" + formatTime(ports_.clock.localTime()) + "] " + std::string(what) + "\r\n");
}

// Same order as startup, settings then profile then modules, without connecting.
void BotCore::mnuReloadAll() {
    settingsFile_.LoadSettings([this] { ranks_.applyRanksFileSetting(); });
    profiles_.reloadConfig();
    modules_.load();
}

void BotCore::mnuSaveAll() { saveAll(SaveMode::explicitSave()); }

// Settings, then the profile in force, then every module with the given mode.
void BotCore::saveAll(const SaveMode& mode) {
    settingsFile_.SaveSettings();
    profiles_.saveCurrent();  // the profile in force, never another one
    modules_.save(mode);
}

void BotCore::getNewsFromInet() { news_.getNewsFromInet(); }

// Later calls return at once, so quitting, closing the window and a fatal error each save only
// once.
void BotCore::shutdown() {
    if (shutdownDone_) return;
    shutdownDone_ = true;
    // Nothing runs after the last save: no tick may change or save anything the exit save missed.
    sectimer_->setEnabled(false);
    timerSIDNuLL_->setEnabled(false);
    timHide_->setEnabled(false);
    connection_.disableReconnect();
    writeLogHeader("Quarvel Program Quit...");
    saveAll(SaveMode::exitSave());
    modules_.stop();
}

// The connection is closed first here; windowClosed leaves that to the shutdown steps.
void BotCore::mnuQuit() {
    ports_.bnet.close();
    shutdown();
    ports_.desktop.endProgram();
}

void BotCore::windowClosed() {
    shutdown();
    ports_.desktop.endProgram();
}

// A fatal error during or after shutdown does not start a second one.
void BotCore::onFatalError() {
    if (shutdownDone_) return;  // already on the way out
    shutdown();
    ports_.desktop.endProgram();
}

// Saves as at exit, unless shutdown has already made that save.
void BotCore::logoutSave() {
    if (!shutdownDone_) saveAll(SaveMode::exitSave());
}

// PressedEnter may rewrite text; a false return or an emptied line means nothing is sent.
void BotCore::inputLine(std::string_view typed) {
    if (typed.empty()) return;
    // Scripts may replace the line or keep it from being sent.
    std::string text(typed);
    if (!scripts_.PressedEnter(text) || text.empty()) return;
    sendLine(text);
}

void BotCore::toggleChatWindow() {
    overrideForRun(settings_, &BotSettings::ChatWindow);  // in memory only
    settings_.ChatWindow = !settings_.ChatWindow;
    settingsFile_.ApplyChatWindowMode();
}

// With no hot-key reader a hidden window could not come back, so it is minimised instead, with the
// warning shown once per run.
void BotCore::hideWindow() {
    if (!hotKeyDown_) {
        // Without a readable keyboard the hot key could never bring a hidden window back.
        if (!hotKeyWarned_) {
            console_.AddChat(
                "The hide hot key is unavailable on this desktop; the window is minimised instead.",
                colors::Magenta);
            hotKeyWarned_ = true;
        }
        ports_.desktop.setWindowState(WindowState::Minimised);
        return;
    }
    // The first poll comes 1.2 s after hiding, so a hide key still held down is not read as a show
    // press; onHideTick then polls every 100 ms.
    timHide_->setInterval(1200);
    timHide_->setEnabled(true);
    ports_.desktop.setWindowState(WindowState::Hidden);
    console_.AddChat("Window hidden", colors::Magenta);
}

void BotCore::showWindow() {
    ports_.desktop.setWindowState(WindowState::Normal);
    console_.AddChat("Window visible", colors::Magenta);
    timHide_->setEnabled(false);
}

void BotCore::onHideTick() {
    // The first tick after hiding switches the poll to 100 ms.
    if (timHide_->interval() != 100) timHide_->setInterval(100);
    // Shows the window only when the hide key is down while the window is still hidden.
    if (hotKeyDown_ && hotKeyDown_(settings_.HideKey) && ports_.desktop.windowState() == WindowState::Hidden)
        showWindow();
}

void BotCore::onSecondTick() { modules_.everySecond(); }

void BotCore::onMinuteTick() { modules_.everyMinute(settings_.Autosave); }

// The decoder check runs once per run, at the first logon; a 0 from kd_init is reported but the
// logon goes on.
void BotCore::logonStarted(const Product& product) {
    // The decoder's self-test sets up the crypto library, which a bot that never logs on does without;
    // it runs once, before the first logon uses the decoder.
    if (!keyDecoderChecked_) {
        keyDecoderChecked_ = true;
        if (keyHash_.kd_init() == 0)
            console_.AddChat("Error initializing CDKey decoder with the key hashing library", colors::Orange);
    }
    clan_.logonStarted(product);
}

bool BotCore::otherPacket(uint8_t id, Packet& body) { return clan_.otherPacket(id, body); }

// Main window, tray icon and clan list.

void BotCore::consoleCommand(std::string_view text) {
    // Console lines run as commands spoken by the bot's own name, with the from-console flag set.
    commands_.ParseCommand(std::string(text), chat_.BotName, true);
}

void BotCore::sendLine(std::string_view text) {
    if (text.empty()) return;
    // A leading slash makes the line a command; any other line goes to the channel queue.
    if (text.front() == '/')
        consoleCommand(text);
    else
        channel_.queue().QueueLine(std::string(text), 1);  // the queue echoes it as it goes out
}

void BotCore::addToFriends(std::string_view name) {
    channel_.queue().QueueLine("/f add " + std::string(name), 1);
}

void BotCore::toggleJoinLeaveMsg() {
    overrideForRun(settings_, &BotSettings::JoinLeaveMsg);  // in memory only
    settings_.JoinLeaveMsg = !settings_.JoinLeaveMsg;
    console_.AddChat(
        settings_.JoinLeaveMsg ? "-- Join/Leave Messages Enabled --" : "-- Join/Leave Messages Disabled --",
        colors::Magenta);
}

void BotCore::mnuReloadSettings() {
    settingsFile_.LoadSettings([this] { ranks_.applyRanksFileSetting(); });
}

void BotCore::openBotFolder() { ports_.desktop.openAddress(folder_.root().string()); }

// Finds the file in the folder root under any letter case before asking the desktop to open it.
void BotCore::editBotFile(std::string_view name) {
    // Owners keep the files under any letter case.
    const std::optional<std::string> found = folder_.findNoCase("", name);
    if (!found) {
        console_.AddChat("Cannot open " + std::string(name) + ": it is not in the bot folder.",
                         colors::Orange);
        return;
    }
    ports_.desktop.openAddress(folder_.path(*found).string());
}

// Walks up from the program folder: for /opt/q/bin it tries /opt/q/bin, /opt/q, /opt and /, then
// stops because the root is its own parent. The error_code keeps an unreadable folder from
// throwing.
void BotCore::openReadMe(const std::filesystem::path& programFolder) {
    std::error_code error;
    for (std::filesystem::path dir = programFolder; !dir.empty(); dir = dir.parent_path()) {
        const std::filesystem::path readme = dir / "README.md";
        if (std::filesystem::is_regular_file(readme, error)) {
            ports_.desktop.openAddress(readme.string());
            return;
        }
        if (dir == dir.parent_path()) break;
    }
    console_.AddChat("No README.md found beside the program or in the folders above it.", colors::Orange);
}

// Profile window and options window.

Profiles::Window BotCore::openProfileWindow() { return profiles_.openWindow(); }
// These forward to profiles_, which keeps the window's state.
void BotCore::profileWindowSelect(Profiles::Window& window, int index) { profiles_.select(window, index); }
void BotCore::profileWindowAdd(Profiles::Window& window) { profiles_.addProfile(window); }
void BotCore::profileWindowRemove(Profiles::Window& window) { profiles_.removeProfile(window); }
void BotCore::profileWindowRename(Profiles::Window& window) { profiles_.renameProfile(window); }
void BotCore::profileWindowSave(Profiles::Window& window) { profiles_.saveAndUse(window); }
void BotCore::profileWindowCancel() { profiles_.cancel(); }

// Forwards with the same rank-file callback that loading settings uses.
void BotCore::saveOptions(const OptionsFields& fields) {
    quarvel::saveOptions(fields, settings_, settingsFile_, console_,
                         [this] { ranks_.applyRanksFileSetting(); });
}

// The user editor.

std::vector<UserRow> BotCore::userEditorRows() const { return userRows(users_.database().table()); }

// Writes the edited rows back into the user database and reports through the console.
void BotCore::saveUserEditor(const std::vector<UserRow>& rows) {
    saveUserRows(rows, users_.database(), console_);
}

// inside_ has to hold the core before BotControl takes *inside_, so BotCoreOwner is initialised
// first.
Bot::Bot(const BotPorts& ports, std::filesystem::path folder, BotOptions options)
    : BotCoreOwner{std::make_unique<BotCore>(ports, std::move(folder), std::move(options))},
      BotControl(*inside_) {}

Bot::~Bot() = default;

}  // namespace quarvel
