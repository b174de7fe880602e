/*
 * Reads and writes settings.ini from the single kKeys table, which pairs each section and key with
 * a pointer to a BotSettings member. std::visit on that pointer picks the conversion for the
 * member's type. Reading walks every entry, while writing and the hold functions use only entries
 * marked written. HeldForSave maps "Section/Key" to the text a save writes in place of the current
 * value. A change made for the run therefore stays out of the file until its hold is released or
 * the settings are read again.
 */
#include "core/settings_file.h"

#include <limits>
#include <variant>

#include "core/text.h"

namespace quarvel {
namespace {

// Clears empties the field when the key is missing or empty. std::get in readKey throws
// std::bad_variant_access unless the member is a std::string.
enum class Empty { Keeps, Clears };

using Field = SettingField;

// written marks the keys the bot saves, and hex reads an int32_t value as hexadecimal.
struct Key {
    std::string_view section;
    std::string_view key;
    Field field;
    bool written;
    Empty empty = Empty::Keeps;
    bool hex = false;
};

// Written keys first, in the order the bot saves them; then the keys it only reads.
const Key kKeys[] = {
    {"Ops", "RepeatBan", &BotSettings::RepeatBan, true},
    {"Ops", "SpamBan", &BotSettings::SpamBan, true},
    {"Ops", "RejoinBan", &BotSettings::RejoinBan, true},
    {"Ops", "MassLoadBan", &BotSettings::MassLoadBan, true},
    {"Ops", "IPBan", &BotSettings::IPBan, true},
    {"Ops", "FastTalkBan", &BotSettings::FastTalkBan, true},
    {"Ops", "IgnoreGuests", &BotSettings::IgnoreGuests, true},
    {"Ops", "SmartBan", &BotSettings::SmartBan, true},
    {"Ops", "BotBan", &BotSettings::BotBan, true},
    {"Ops", "PassDelay", &BotSettings::PassDelay, true},
    {"Ops", "Password", &BotSettings::Password, true},
    {"Ops", "LoadUpper", &BotSettings::LoadUpper, true},
    {"Ops", "LoadLower", &BotSettings::LoadLower, true},
    {"GreetIdle", "IdleOn?", &BotSettings::IdleOn, true},
    {"GreetIdle", "IdleTime", &BotSettings::IdleTime, true},
    {"GreetIdle", "GreetOn", &BotSettings::GreetOn, true},
    {"GreetIdle", "IdleMsg", &BotSettings::IdleMsg, true, Empty::Clears},
    {"GreetIdle", "GreetMsg", &BotSettings::GreetMsg, true, Empty::Clears},
    {"Options", "FontSize", &BotSettings::FontSize, true},
    {"Options", "Logging", &BotSettings::Logging, true},
    {"Options", "CommandMode", &BotSettings::CommandMode, true},
    {"Options", "ChatWindow", &BotSettings::ChatWindow, true},
    {"Options", "JoinLeaveMsg", &BotSettings::JoinLeaveMsg, true},
    {"Options", "WhisperCmds", &BotSettings::WhisperCmds, true},
    {"Options", "UseMilli", &BotSettings::UseMilli, true},
    {"Options", "RanksFile", &BotSettings::RanksFile, true},
    {"Options", "GetNews", &BotSettings::GetNews, true},
    {"Options", "FilterColor", &BotSettings::FilterColor, true},
    {"Options", "ForwardWhisper", &BotSettings::ForwardWhisper, true},
    {"Options", "VBScripting", &BotSettings::VBScripting, true},
    {"Options", "FloodFilterDelay", &BotSettings::FloodFilterDelay, true},
    {"Options", "BNLSServer", &BotSettings::BNLSServer, true},
    {"LastSeen", "Enabled", &BotSettings::LastSeenEnabled, true},
    {"LastSeen", "MaxUsers", &BotSettings::MaxUsers, true},
    {"LastSeen", "ReqAccess", &BotSettings::ReqAccess, true},
    {"LastSeen", "Autosave", &BotSettings::Autosave, true},
    {"Clan", "AutoSafeTag", &BotSettings::AutoSafeTag, true},
    {"Clan", "LevelBan", &BotSettings::LevelBan, true},
    {"Clan", "LevelKick", &BotSettings::LevelKick, true},
    {"Clan", "LevelMessage", &BotSettings::LevelMessage, true},
    {"Clan", "DisClan", &BotSettings::DisClan, true},
    {"Clan", "AutoClanRank", &BotSettings::AutoClanRank, true},
    {"Clan", "ClanRankChange", &BotSettings::ClanRankChange, true},
    {"Options", "UseProxy", &BotSettings::UseProxy, false},
    {"Options", "Profile", &BotSettings::Profile, false},
    {"Options", "StartStatus", &BotSettings::StartStatus, false},
    {"Options", "HideKey", &BotSettings::HideKey, false},
    {"Options", "Proxy", &BotSettings::Proxy, false},
    {"Options", "ProxyPort", &BotSettings::ProxyPort, false},
    {"Options", "AccessCommandLevel", &BotSettings::AccessCommandLevel, false},
    {"Options", "VerByte", &BotSettings::VerByte, false, Empty::Keeps, /*hex=*/true},
    {"Options", "WinampPath", &BotSettings::WinampPath, false},
    {"Options", "MediaPlayer", &BotSettings::MediaPlayer, false},
    {"Options", "NewsServer1", &BotSettings::NewsServer1, false},
    {"Options", "NewsServer2", &BotSettings::NewsServer2, false},
    {"Clan", "LadderHost", &BotSettings::LadderHost, false},
};

// The bounds given to parseNumber are the limits of the field's own type, so the cast matches the
// field's width.
template <typename Int>
void readNumber(Int& field, std::string_view value) {
    if (auto n = parseNumber(value, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()))
        field = static_cast<Int>(*n);
}

void readKey(const Key& k, const std::optional<std::string>& value, BotSettings& s) {
    // A missing key and an empty value are treated alike.
    if (!value || value->empty()) {
        if (k.empty == Empty::Clears) (s.*std::get<std::string BotSettings::*>(k.field)).clear();
        return;
    }
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                // A value parseBoolean rejects leaves the flag as it was.
                if (auto b = parseBoolean(*value)) s.*member = *b;
            } else if constexpr (std::is_same_v<T, std::string>) {
                s.*member = *value;
            } else if constexpr (std::is_same_v<T, int32_t>) {
                // Only VerByte sets hex; every other int32_t key is read in decimal.
                if (k.hex) {
                    if (auto h = parseHex32(*value)) s.*member = *h;
                } else {
                    readNumber(s.*member, *value);
                }
            } else {
                // Covers the uint8_t and int16_t fields.
                readNumber(s.*member, *value);
            }
        },
        k.field);
}

// The text a save writes. Every integer type goes out in decimal, widened to long.
std::string valueText(const Key& k, const BotSettings& s) {
    return std::visit(
        [&](auto member) -> std::string {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, bool>)
                return booleanText(s.*member);
            else if constexpr (std::is_same_v<T, std::string>)
                return s.*member;
            else
                return std::to_string(static_cast<long>(s.*member));
        },
        k.field);
}

}  // namespace

void InitDefaults(BotSettings& settings) { settings = BotSettings{}; }

void readSettings(const IniDocument& doc, BotSettings& settings) {
    // Holds from earlier in the run are dropped because the values just read are now in force.
    settings.HeldForSave.clear();  // the file's values are in force again
    for (const Key& k : kKeys) readKey(k, doc.get(k.section, k.key), settings);
}

namespace {
// For example, "Ops/RepeatBan".
std::string heldName(const Key& k) { return std::string(k.section) + "/" + std::string(k.key); }
}  // namespace

void overrideForRun(BotSettings& settings, SettingField field) {
    for (const Key& k : kKeys)
        if (k.written && k.field == field)
            settings.HeldForSave.try_emplace(heldName(k), valueText(k, settings));
}

// Compares each written key's text in the two settings, and only keys whose text differs lose
// their hold.
void releaseChangedHolds(BotSettings& settings, const BotSettings& before) {
    for (const Key& k : kKeys)
        if (k.written && valueText(k, settings) != valueText(k, before))
            settings.HeldForSave.erase(heldName(k));
}

void releaseHold(BotSettings& settings, SettingField field) {
    for (const Key& k : kKeys)
        if (k.field == field) settings.HeldForSave.erase(heldName(k));
}

void writeSettings(IniDocument& doc, const BotSettings& settings) {
    for (const Key& k : kKeys) {
        if (!k.written) continue;
        // A held text takes precedence over the field's current value.
        const auto held = settings.HeldForSave.find(heldName(k));
        const std::string text = held != settings.HeldForSave.end() ? held->second : valueText(k, settings);
        // A value longer than the reader uses, which the bot still holds as read, stays whole in the file.
        const auto whole = doc.getWhole(k.section, k.key);
        // A value longer than kMaxValue is kept when its shortened read form still equals the text
        // to write. For example, an overlong GreetMsg left unchanged keeps its full length instead
        // of being cut.
        if (whole && whole->size() > IniDocument::kMaxValue && doc.get(k.section, k.key) == text) continue;
        // Other lines of the document are left as they are.
        doc.set(k.section, k.key, text);
    }
}

std::optional<SettingKey> writtenKeyOf(const BotSettings& settings, SettingField field) {
    // Read-only entries are skipped, so a field the bot only reads returns nullopt.
    for (const Key& k : kKeys)
        if (k.written && k.field == field) return SettingKey{k.section, k.key, valueText(k, settings)};
    return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> writtenSettingsKeys() {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    // Table order, which is also the order writeSettings uses.
    for (const Key& k : kKeys)
        if (k.written) out.emplace_back(k.section, k.key);
    return out;
}

}  // namespace quarvel
