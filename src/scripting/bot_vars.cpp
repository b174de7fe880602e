/*
 * Builds the BotVars script object as an ordered table of names, each paired with a function that
 * produces the value when it is read. The constructor fills the table once. get scans it by exact
 * name, and members reports every entry as a read-only property. Entries bound to settings, config
 * or chat state read those objects by reference at each get, so later changes show; the other
 * entries return constants. Method calls always throw.
 */
#include "scripting/bot_vars.h"

#include <algorithm>

#include "bnet/hash_files.h"

namespace quarvel {

SSCBotVars::SSCBotVars(const Deps& deps) : d_(deps) {
    const BotSettings& s = d_.settings;
    const BotConfig& c = d_.config;
    // fixed copies its value into the reader. text, flag and number capture a reference to the
    // field, so the settings, config and chat objects must outlive this object.
    auto fixed = [](auto value) { return [value] { return ScriptValue::of(value); }; };
    auto text = [](const std::string& field) { return [&field] { return ScriptValue::of(field); }; };
    auto flag = [](const bool& field) { return [&field] { return ScriptValue::of(field); }; };
    // Brace initialisation to int64_t refuses to compile a field type that would narrow.
    auto number = [](const auto& field) { return [&field] { return ScriptValue::of(int64_t{field}); }; };
    // This order is the order members reports and get searches; names match exactly, letter case
    // included.
    properties_ = {
        {"AutofilterMS", fixed(200)},
        {"BNLS", flag(c.usebnls)},
        {"BNLSServer", text(s.BNLSServer)},
        {"BackupChan", fixed("")},
        {"BanD2UnderLevel", fixed(0)},
        {"BanEvasion", fixed(true)},
        {"BanPeons", fixed(0)},
        // A byte: levels beyond it mean "every level" anyway.
        {"BanUnderLevel", [&s] { return ScriptValue::of(std::clamp<int>(s.LevelBan, 0, 255)); }},
        {"BotOwner", fixed("")},
        {"CDKey", text(c.cdkey)},
        {"CurrentChannel", text(d_.chat.CurrentChannel)},
        {"ChannelPassword", text(s.Password)},
        {"ChannelPasswordDelay", number(s.PassDelay)},
        {"ClientBans", fixed(0)},
        {"DisableMP3Commands", fixed(0)},
        {"DoScroll", fixed(true)},
        {"FlashOnEvents", fixed(0)},
        {"GreetMsg", fixed("")},
        {"HashFilePath",
         [this] {
             // The paths are worked out again on every read from the current product, so a product
             // change shows at once.
             const HashFiles files = HashFilePaths(d_.config.product, d_.folder);
             if (!files.knownProduct) return ScriptValue::of("");
             // A root R and folder F give "R/F/", always with a trailing slash; an unknown product
             // gives the empty string instead.
             return ScriptValue::of(d_.folder.root().string() + "/" + files.folder + "/");
         }},
        {"HomeChannel", text(c.home)},
        {"IPBans", flag(s.IPBan)},
        {"KickOnYell", fixed(0)},
        {"LODKey", text(c.expkey)},
        {"LoadMode", [this] { return ScriptValue::of(d_.loadMode.LoadMode()); }},
        {"LockChat", [&s] { return ScriptValue::of(!s.ChatWindow); }},
        {"LogCommands", fixed(0)},
        {"LogDBActions", fixed(0)},
        {"Logging", flag(s.Logging)},
        {"MaxLogfileSize", fixed(0)},
        {"NoAutocompletion", fixed(true)},
        {"NoColoring", [&s] { return ScriptValue::of(s.FilterColor != 0); }},
        {"NoTray", fixed(0)},
        {"Password", text(c.password)},
        {"PlugBan", flag(s.BotBan)},
        {"Product", text(c.product)},
        {"ProxyIP", text(s.Proxy)},
        {"ProxyIsSocks5", fixed(0)},
        {"ProxyPort", number(s.ProxyPort)},
        {"QuietTime", fixed(0)},
        {"ReconnectDelay",
         [this] { return ScriptValue::of(int64_t{d_.connection.ReconnectWaitTicks()} * 60); }},
        {"ScriptMessageVeto", fixed(0)},
        // IdleTime is kept in milliseconds.
        {"SecondsToIdle", [&s] { return ScriptValue::of(int64_t{s.IdleTime} / 1000); }},
        {"Server", text(c.server)},
        {"ShowOfflineFriends", fixed(true)},
        {"Spoof", flag(c.plug)},
        {"TSSetting", fixed(1)},
        {"Trigger", text(c.trigger)},
        {"UseBackupChan", fixed(0)},
        {"UseGreet", flag(s.GreetOn)},
        {"UseProxy", flag(s.UseProxy)},
        {"UseRealm", fixed(0)},
        {"UseUDP", fixed(0)},
        {"Username", text(c.username)},
        {"UsingPacketFList", fixed(0)},
        {"WhisperCmds", flag(s.WhisperCmds)},
        {"WhisperGreet", fixed(0)},
    };
}

// Every entry becomes a read-only property; these names and kinds are what the script host is sent
// for this object.
std::vector<ScriptObject::Member> SSCBotVars::members() const {
    std::vector<Member> out;
    for (const auto& [name, read] : properties_) out.push_back({name, MemberKind::ReadOnlyProperty});
    return out;
}

// No entry is a method, so any call fails with 438, whatever the name or arguments.
ScriptValue SSCBotVars::call(std::string_view, const std::vector<ScriptValue>&) {
    throw ScriptFailure{438, "Object doesn't support this property or method"};
}

// A linear scan with a case-sensitive comparison; an unknown name returns a default ScriptValue
// rather than throwing.
ScriptValue SSCBotVars::get(std::string_view property) const {
    for (const auto& [name, read] : properties_)
        if (name == property) return read();
    return {};
}

}  // namespace quarvel
