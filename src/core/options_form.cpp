/*
 * Moves values between BotSettings and the options window's controls. One table per kind of
 * control (check box, text, three-way choice, number) pairs each OptionsFields member with its
 * setting. optionsFieldsFrom walks the tables to fill the controls, and readOptionsFields walks
 * the same tables back. Numbers go through withNumber, so one entry serves whatever integer type
 * its setting has. saveOptions reads the controls, saves the file and then applies only the
 * switches whose value changed.
 */
#include "core/options_form.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <variant>

#include "core/colors.h"
#include "core/settings_file.h"
#include "core/text.h"

namespace quarvel {
namespace {

constexpr double kMsPerMinute = 60000;

struct Check {
    bool OptionsFields::*field;
    bool BotSettings::*setting;
};

// Each pair is copied both ways without conversion, so adding a pair here covers both showing and
// saving that check box.
const Check kChecks[] = {
    {&OptionsFields::Logging, &BotSettings::Logging},
    {&OptionsFields::ChatWindow, &BotSettings::ChatWindow},
    {&OptionsFields::SpamBan, &BotSettings::SpamBan},
    {&OptionsFields::FastTalkBan, &BotSettings::FastTalkBan},
    {&OptionsFields::RejoinBan, &BotSettings::RejoinBan},
    {&OptionsFields::MassLoadBan, &BotSettings::MassLoadBan},
    {&OptionsFields::IPBan, &BotSettings::IPBan},
    {&OptionsFields::IgnoreGuests, &BotSettings::IgnoreGuests},
    {&OptionsFields::BotBan, &BotSettings::BotBan},
    {&OptionsFields::SmartBan, &BotSettings::SmartBan},
    {&OptionsFields::AutoClanRank, &BotSettings::AutoClanRank},
    {&OptionsFields::ClanRankChange, &BotSettings::ClanRankChange},
    {&OptionsFields::DisClan, &BotSettings::DisClan},
    {&OptionsFields::RanksFile, &BotSettings::RanksFile},
    {&OptionsFields::GetNews, &BotSettings::GetNews},
    {&OptionsFields::VBScripting, &BotSettings::VBScripting},
    {&OptionsFields::JoinLeaveMsg, &BotSettings::JoinLeaveMsg},
    {&OptionsFields::UseMilli, &BotSettings::UseMilli},
    {&OptionsFields::IdleOn, &BotSettings::IdleOn},
    {&OptionsFields::GreetOn, &BotSettings::GreetOn},
    {&OptionsFields::LastSeenEnabled, &BotSettings::LastSeenEnabled},
    {&OptionsFields::Autosave, &BotSettings::Autosave},
};

struct Text {
    std::string OptionsFields::*field;
    std::string BotSettings::*setting;
};

const Text kTexts[] = {
    {&OptionsFields::AutoSafeTag, &BotSettings::AutoSafeTag},
    {&OptionsFields::LevelMessage, &BotSettings::LevelMessage},
    {&OptionsFields::BNLSServer, &BotSettings::BNLSServer},
    {&OptionsFields::IdleMsg, &BotSettings::IdleMsg},
    {&OptionsFields::GreetMsg, &BotSettings::GreetMsg},
};

struct Number {
    const char* name;
    std::string OptionsFields::*field;
    SettingField setting;
    double scale = 1;        // IdleTime is typed in minutes and kept in milliseconds
    bool wholePart = false;  // ReqAccess drops the fraction instead of rounding it
};

// The name only appears in the console line for a value that does not fit. Scale and wholePart
// default to 1 and false unless an entry sets them.
const Number kNumbers[] = {
    {"FloodFilterDelay", &OptionsFields::FloodFilterDelay, &BotSettings::FloodFilterDelay},
    {"LevelBan", &OptionsFields::LevelBan, &BotSettings::LevelBan},
    {"LevelKick", &OptionsFields::LevelKick, &BotSettings::LevelKick},
    {"LoadLower", &OptionsFields::LoadLower, &BotSettings::LoadLower},
    {"LoadUpper", &OptionsFields::LoadUpper, &BotSettings::LoadUpper},
    {"IdleTime", &OptionsFields::IdleTime, &BotSettings::IdleTime, kMsPerMinute},
    {"ReqAccess", &OptionsFields::ReqAccess, &BotSettings::ReqAccess, 1, true},
    {"MaxUsers", &OptionsFields::MaxUsers, &BotSettings::MaxUsers},
};

struct Choice {
    int OptionsFields::*field;
    SettingField setting;
};

const Choice kChoices[] = {
    {&OptionsFields::CommandMode, &BotSettings::CommandMode},
    {&OptionsFields::RepeatBan, &BotSettings::RepeatBan},
    {&OptionsFields::FilterColor, &BotSettings::FilterColor},
};

// Plain decimals (the field is read as a leading number, which stops at an exponent), enough of them that
// a value shown and read back is the same value, without trailing zeros.
std::string decimalText(double value) {
    // A setting of 90000 shown in minutes is 1.5 and prints as "1.500000000000", which becomes
    // "1.5". A setting of 120000 prints as "2.000000000000" and loses its zeros and then the
    // point, giving "2".
    char text[64];
    std::snprintf(text, sizeof text, "%.12f", value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

// Calls `f` with the integer field `setting` names (Booleans and text are not numbers here).
template <typename S, typename F>
void withNumber(const SettingField& setting, S& s, F&& f) {
    // The visit passes the member pointer to the lambda, which calls f only when that member is an
    // integer other than bool. For any other type, nothing happens.
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) f(s.*member);
        },
        setting);
}

void readNumber(const Number& n, const std::string& text, BotSettings& s, Console& console) {
    withNumber(n.setting, s, [&](auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        // Text with no leading number reads 0. "1.5" for IdleTime becomes 90000, and "2.7" for
        // ReqAccess is cut to 2 before rounding.
        double typed = leadingDecimal(text).value_or(0) * n.scale;
        if (n.wholePart) typed = std::trunc(typed);
        // nearbyint uses the current rounding mode, which by default sends a half to the even
        // neighbour, so "2.5" becomes 2.
        const double rounded = std::nearbyint(typed);
        // The value is written only when the rounded value lies between the limits of the
        // setting's own type, taken as doubles.
        if (rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
            rounded <= static_cast<double>(std::numeric_limits<T>::max())) {
            value = static_cast<T>(rounded);
            return;
        }
        // The message shows the value the setting keeps.
        console.AddChat("Options: '" + text + "' does not fit " + n.name + "; kept at " +
                            std::to_string(static_cast<long>(value)),
                        colors::Orange, false, /*noColor=*/true);
    });
}

}  // namespace

OptionsFields optionsFieldsFrom(const BotSettings& s) {
    OptionsFields f;
    for (const Check& c : kChecks) f.*c.field = s.*c.setting;
    for (const Text& t : kTexts) f.*t.field = s.*t.setting;
    for (const Choice& c : kChoices)
        withNumber(c.setting, s, [&](auto& value) { f.*c.field = static_cast<int>(value); });
    for (const Number& n : kNumbers)
        withNumber(n.setting, s, [&](auto& value) {
            // An unscaled setting is shown as a whole number. IdleTime is divided back into
            // minutes and printed by decimalText.
            f.*n.field = n.scale == 1 ? std::to_string(static_cast<long>(value))
                                      : decimalText(static_cast<double>(value) / n.scale);
        });
    return f;
}

void readOptionsFields(const OptionsFields& f, BotSettings& s, Console& console) {
    for (const Check& c : kChecks) s.*c.setting = f.*c.field;
    for (const Text& t : kTexts) s.*t.setting = f.*t.field;
    // Only the values of the buttons are taken: with none selected the setting stays as it was.
    for (const Choice& c : kChoices)
        withNumber(c.setting, s, [&](auto& value) {
            const int chosen = f.*c.field;
            // A value outside 0 to 2 means no button was selected.
            if (chosen >= 0 && chosen <= 2)
                value = static_cast<std::remove_reference_t<decltype(value)>>(chosen);
        });
    for (const Number& n : kNumbers) readNumber(n, f.*n.field, s, console);
}

void saveOptions(const OptionsFields& fields, BotSettings& settings, Settings& settingsFile, Console& console,
                 const std::function<void()>& applyRanksFile) {
    // This snapshot is taken before the controls are read. It shows what the window held, for the
    // release of holds and for spotting which switches changed.
    const BotSettings shown = settings;
    readOptionsFields(fields, settings, console);
    // What the owner changed is his; a run-time switch he left as the window showed it stays out of the file.
    releaseChangedHolds(settings, shown);
    settingsFile.SaveSettings();
    // The switches are applied only after the file is saved. Ranks are applied only when a
    // callback was given.
    if (settings.ChatWindow != shown.ChatWindow) settingsFile.ApplyChatWindowMode();
    if (settings.RanksFile != shown.RanksFile && applyRanksFile) applyRanksFile();
}

}  // namespace quarvel
