/*
 * Exposes a fixed set of bot operations to scripts as named methods, plus four properties. The
 * constructor fills methods_ with name and lambda pairs, then indexes them by name in byName_.
 * call looks a method up there, and get and set answer the properties by name. Each lambda reads
 * its arguments through argAt and the toText, toLong and toBool conversions, and acts on the bot
 * through the references held in d_. members() lists every method, then BotFlags and myChannel as
 * writable properties and myTrigger and myUsername as read-only ones.
 */
#include "scripting/script_class.h"

#include <algorithm>

#include "core/colors.h"
#include "core/text.h"
#include "scripting/do_replace.h"
#include "scripting/script_values.h"

namespace quarvel {
namespace {

ScriptValue none() { return {}; }

std::string firstWord(std::string_view text) { return std::string(text.substr(0, text.find(' '))); }

}  // namespace

ScriptClass::ScriptClass(const Deps& deps) : d_(deps) {
    using Args = const std::vector<ScriptValue>&;
    methods_ = {
        {"AddChat",
         [this](Args a) {
             // The text comes from argument 1. If that is empty, argument 0 is the text and the
             // colour stays white. So AddChat(255, "hi") prints "hi" in colour 255, and
             // AddChat("hi") prints it in white. An explicitly empty second argument is handled
             // the same way.
             std::string txt = toText(argAt(a, 1));
             Color color = colors::White;
             // Called with the text alone, the first argument is the text.
             if (txt.empty())
                 txt = toText(argAt(a, 0));
             else
                 color = static_cast<Color>(toLong(argAt(a, 0)));
             d_.console.AddChat(txt, color, toBool(argAt(a, 2)), false);
             return none();
         }},
        {"AddQ",
         [this](Args a) {
             // A priority of zero or below becomes 1: AddQ("x", 0) queues at 1, and AddQ("x", 5)
             // queues at 5.
             const int16_t priority = toInteger(argAt(a, 1));
             d_.queue.QueueLine(toText(argAt(a, 0)), priority <= 0 ? int16_t{1} : priority);
             return none();
         }},
        {"BanKickUnban",
         [this](Args a) {
             const std::string input = toText(argAt(a, 0));
             const int32_t speakerAccess = toLong(argAt(a, 1));
             const int32_t mode = toLong(argAt(a, 2));
             // Only a target ranked below the speaker gets a command, and the target is the first
             // word of the input. For example, with input "foo spam", speaker access 50 and foo at
             // 20, mode 0 queues "/ban foo spam" at priority 3. Modes other than 0 to 2 queue
             // nothing, and the result is false either way.
             if (d_.users.GetAccess(firstWord(input)) < speakerAccess) {
                 if (mode == 0) d_.queue.QueueLine("/ban " + input, 3);
                 if (mode == 1) d_.queue.QueueLine("/kick " + input, 2);
                 if (mode == 2) d_.queue.QueueLine("/unban " + input, 2);
             }
             return ScriptValue::of(false);
         }},
        {"BotCommand",
         [this](Args a) {
             d_.parser.ParseCommand(toText(argAt(a, 0)), toText(argAt(a, 1)), toBool(argAt(a, 2)));
             return none();
         }},
        {"Command",
         [this](Args a) {
             // Takes the same inputs as BotCommand with the first two swapped, and answers 0.
             d_.parser.ParseCommand(toText(argAt(a, 1)), toText(argAt(a, 0)), toBool(argAt(a, 2)));
             return ScriptValue::of(0);
         }},
        {"DoReplace",
         [](Args a) {
             // Left-out optional arguments take the replace function's defaults.
             auto orDefault = [&](size_t n, int32_t fallback) {
                 // Any Empty argument takes the fallback, whether it was left out or passed empty.
                 // The fallbacks are 1, -1 and 0 for arguments 3, 4 and 5.
                 return argAt(a, n).kind == ScriptValue::Kind::Empty ? fallback : toLong(argAt(a, n));
             };
             return ScriptValue::of(DoReplace(toText(argAt(a, 0)), toText(argAt(a, 1)), toText(argAt(a, 2)),
                                              orDefault(3, 1), orDefault(4, -1), orDefault(5, 0)));
         }},
        {"GetDBEntry",
         [this](Args a) {
             // A script language without by-reference arguments gets the three values as one record.
             const std::string name = toLower(toText(argAt(a, 0)));
             int access = 0;
             std::string flags, rank;
             // A name missing from the table that matches the bot's own name, ignoring case, gets
             // access 1000 with empty flags and rank. An empty name never gets this.
             if (const UserEntry* e = d_.userTable.find(name)) {
                 access = e->Access;
                 flags = e->Flags;
                 rank = e->Rank;
             } else if (equalsNoCase(name, d_.chat.BotName) && !name.empty()) {
                 access = 1000;
             }
             return ScriptValue::recordOf({{"Access", ScriptValue::of(access)},
                                           {"Flags", ScriptValue::of(flags)},
                                           {"Rank", ScriptValue::of(rank)}});
         }},
        {"GetGTC",
         [this](Args) {
             // The tick count is cut to 32 bits and sign-extended, so it wraps like a signed
             // 32-bit counter: 0x80000000 comes back as -2147483648.
             return ScriptValue::of(static_cast<int64_t>(static_cast<int32_t>(d_.clock.tickCount())));
         }},
        {"PingByName",
         [this](Args a) {
             // The roster, not the list view: with the chat display off the view is empty.
             const ChannelUser* user = d_.roster.find(toText(argAt(a, 0)));
             return ScriptValue::of(int64_t{user ? user->Ping : 0});
         }},
        {"WCChannel",
         [this](Args a) {
             // The list starts with an empty text, so the matching names begin at index 1.
             std::vector<ScriptValue> names{ScriptValue::of("")};
             for (std::string& n : d_.roster.WildCardChannel(toText(argAt(a, 0)), true))
                 names.push_back(ScriptValue::of(std::move(n)));
             return ScriptValue::listOf(std::move(names));
         }},
        {"banAccess",
         [this](Args a) {
             return ScriptValue::of(d_.users.CanModerate(toText(argAt(a, 0)), toText(argAt(a, 1))));
         }},
        {"eval",
         [this](Args a) -> ScriptValue {
             std::optional<ScriptValue> v = d_.engine.evaluate(toText(argAt(a, 0)));
             // A failed evaluation is rethrown with the engine's last error number and
             // description, so the calling script sees that error as its own.
             if (!v) throw ScriptFailure{d_.engine.lastError().number, d_.engine.lastError().description};
             return std::move(*v);
         }},
        {"getTrigger", [this](Args) { return ScriptValue::of(d_.config.trigger); }},
        {"getUserAccess",
         [this](Args a) {
             const int access = d_.users.GetAccess(toText(argAt(a, 0)));
             // Access is clamped to the 16-bit range: 40000 comes back as 32767.
             return ScriptValue::of(std::clamp(access, int{INT16_MIN}, int{INT16_MAX}));
         }},
        {"isSafelisted",
         [this](Args a) { return ScriptValue::of(d_.lists.IsOnSafelist(toText(argAt(a, 0)))); }},
        {"isShitlisted",
         [this](Args a) { return ScriptValue::of(d_.lists.IsOnShitlist(toText(argAt(a, 0)))); }},
    };
    // If a name repeats, emplace keeps the index of its first entry.
    for (size_t i = 0; i < methods_.size(); ++i) byName_.emplace(methods_[i].first, i);
}

std::vector<ScriptObject::Member> ScriptClass::members() const {
    std::vector<Member> out;
    for (const auto& [name, method] : methods_) out.push_back({name, MemberKind::Method});
    out.push_back({"BotFlags", MemberKind::Property});
    out.push_back({"myChannel", MemberKind::Property});
    out.push_back({"myTrigger", MemberKind::ReadOnlyProperty});
    out.push_back({"myUsername", MemberKind::ReadOnlyProperty});
    return out;
}

ScriptValue ScriptClass::call(std::string_view method, const std::vector<ScriptValue>& args) {
    const auto it = byName_.find(std::string(method));
    // Every name outside the method table fails with error 438.
    if (it == byName_.end()) throw ScriptFailure{438, "Object doesn't support this property or method"};
    return methods_[it->second].second(args);
}

ScriptValue ScriptClass::get(std::string_view property) const {
    if (property == "BotFlags") return ScriptValue::of(int64_t{d_.data.BotFlags});
    if (property == "myChannel") return ScriptValue::of(d_.data.myChannel);
    if (property == "myTrigger") return ScriptValue::of(d_.config.trigger);
    if (property == "myUsername") return ScriptValue::of(d_.chat.BotName);
    return {};
}

void ScriptClass::set(std::string_view property, const ScriptValue& value) {
    // The value is bounded to INT32_MIN..UINT32_MAX and then cast, so -1 is stored as 0xFFFFFFFF.
    if (property == "BotFlags")
        d_.data.BotFlags = static_cast<uint32_t>(toWhole(value, INT32_MIN, UINT32_MAX));
    // Writes to the read-only properties and to unknown names are silently ignored.
    if (property == "myChannel") d_.data.myChannel = toText(value);
}

}  // namespace quarvel
