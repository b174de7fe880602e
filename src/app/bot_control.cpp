/*
 * Each BotControl call goes straight to the BotCore reference given at construction, passing
 * arguments through (the hot-key probe is moved) and returning results as the core gives them;
 * BotControl keeps no state of its own. Only this file includes the core's header, since
 * bot_control.h declares BotCore without defining it, so front ends compile against this interface
 * alone. Bot lists BotCoreOwner before BotControl among its bases, and bases are built in that
 * order, so the owner's part exists before this reference is taken.
 */
#include "app/bot_control.h"

#include "app/bot_core.h"

namespace quarvel {

// The start-up sequence runs in the core; startupDone reports whether its tail has run, and that
// tail may wait for onMainWindowShown.
void BotControl::Load() { core_.Load(); }
void BotControl::onMainWindowShown() { core_.onMainWindowShown(); }
bool BotControl::startupDone() const { return core_.startupDone(); }
void BotControl::mnuReloadAll() { core_.mnuReloadAll(); }
void BotControl::mnuSaveAll() { core_.mnuSaveAll(); }
void BotControl::mnuReloadSafelist() { core_.mnuReloadSafelist(); }
void BotControl::mnuReloadShitlist() { core_.mnuReloadShitlist(); }
void BotControl::mnuReloadScripts() { core_.mnuReloadScripts(); }
void BotControl::getNewsFromInet() { core_.getNewsFromInet(); }
void BotControl::shutdown() { core_.shutdown(); }
void BotControl::logoutSave() { core_.logoutSave(); }
void BotControl::mnuQuit() { core_.mnuQuit(); }
void BotControl::windowClosed() { core_.windowClosed(); }
void BotControl::report(std::string_view text, Color color) { core_.report(text, color); }
void BotControl::inputLine(std::string_view text) { core_.inputLine(text); }
void BotControl::toggleChatLock() { core_.toggleChatLock(); }
void BotControl::mnuConnect() { core_.mnuConnect(); }
void BotControl::mnuDisconnect() { core_.mnuDisconnect(); }
void BotControl::toggleChatWindow() { core_.toggleChatWindow(); }
void BotControl::hideWindow() { core_.hideWindow(); }
void BotControl::showWindow() { core_.showWindow(); }
// The probe is moved on to the core rather than copied.
void BotControl::setHotKeyProbe(std::function<bool(uint8_t key)> probe) {
    core_.setHotKeyProbe(std::move(probe));
}
// Reference returns pass on whatever the core returns, without copying; a caller that needs a
// value past the Bot's life must copy it.
const BotSettings& BotControl::settings() const { return core_.settings(); }
const BotConfig& BotControl::config() const { return core_.config(); }
const ChatState& BotControl::chat() const { return core_.chat(); }
const BotFolder& BotControl::folder() const { return core_.folder(); }
const ConnectionManager& BotControl::connection() const { return core_.connection(); }
const ClanListModel& BotControl::clanList() const { return core_.clanList(); }
void BotControl::consoleCommand(std::string_view text) { core_.consoleCommand(text); }
void BotControl::sendLine(std::string_view text) { core_.sendLine(text); }
void BotControl::addToFriends(std::string_view name) { core_.addToFriends(name); }
void BotControl::toggleJoinLeaveMsg() { core_.toggleJoinLeaveMsg(); }
void BotControl::mnuReloadConfig() { core_.mnuReloadConfig(); }
void BotControl::mnuReloadSettings() { core_.mnuReloadSettings(); }
void BotControl::mnuReloadUsers() { core_.mnuReloadUsers(); }
void BotControl::openBotFolder() { core_.openBotFolder(); }
void BotControl::editBotFile(std::string_view name) { core_.editBotFile(name); }
void BotControl::openReadMe(const std::filesystem::path& programFolder) { core_.openReadMe(programFolder); }
const std::string& BotControl::lastWhisperer() const { return core_.lastWhisperer(); }
std::string BotControl::channelHeading() { return core_.channelHeading(); }
void BotControl::clanPromote(size_t index) { core_.clanPromote(index); }
void BotControl::clanDemote(size_t index) { core_.clanDemote(index); }
void BotControl::clanRemove(size_t index) { core_.clanRemove(index); }
void BotControl::clanWebProfile(size_t index, Ladder ladder) { core_.clanWebProfile(index, ladder); }
void BotControl::wc3Invite(const std::string& name) { core_.wc3Invite(name); }
void BotControl::channelWebProfile(std::string_view name, Ladder ladder) {
    core_.channelWebProfile(name, ladder);
}
void BotControl::setClanListListener(ClanListListener* listener) { core_.setClanListListener(listener); }
RpsTable& BotControl::gameTable() { return core_.gameTable(); }
// The profile window's state comes back by value; the caller keeps it and hands it by reference to
// each later profileWindow call, which may change it.
Profiles::Window BotControl::openProfileWindow() { return core_.openProfileWindow(); }
void BotControl::profileWindowSelect(Profiles::Window& window, int index) {
    core_.profileWindowSelect(window, index);
}
void BotControl::profileWindowAdd(Profiles::Window& window) { core_.profileWindowAdd(window); }
void BotControl::profileWindowRemove(Profiles::Window& window) { core_.profileWindowRemove(window); }
void BotControl::profileWindowRename(Profiles::Window& window) { core_.profileWindowRename(window); }
void BotControl::profileWindowSave(Profiles::Window& window) { core_.profileWindowSave(window); }
void BotControl::profileWindowCancel() { core_.profileWindowCancel(); }
void BotControl::saveOptions(const OptionsFields& fields) { core_.saveOptions(fields); }
// A fresh vector on each call, so an open editor works on its own copy while the table may change
// until saveUserEditor.
std::vector<UserRow> BotControl::userEditorRows() const { return core_.userEditorRows(); }
void BotControl::saveUserEditor(const std::vector<UserRow>& rows) { core_.saveUserEditor(rows); }

}  // namespace quarvel
