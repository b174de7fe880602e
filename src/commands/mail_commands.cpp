/*
 * Mail commands pass recipients, sender and text to the MailStore and turn its answers into
 * command results. mail, inbox and clearmsgs set forceWhisper, so their answers go back privately;
 * mailall and accessmail do not. Every text headed for storage is checked by refuseStoredText
 * before any store call. mailall and accessmail gather recipients from the user table and store
 * them in one SendMails call. Registration binds each handler to a copy of deps, and the copy
 * holds the same references.
 */
#include "commands/mail_commands.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "commands/moderation_commands.h"
#include "core/stored_text.h"
#include "core/text.h"

namespace quarvel {
namespace {

using Deps = MailCommandDeps;
using moderation_args::rest;

// ReadInbox's answer when the inbox is empty, compared so that nothing is sent back instead.
constexpr std::string_view kNoMessages = "No Messages.";
constexpr std::string_view kClearedNone = "Cleared *0* read messages.";
constexpr int kMailAccess = 20;  // below it, clearing nothing says nothing

// Every non-blank user entry whose access passes `takes`, in table order, in one write. False when the
// mail was not stored: its own line is in the console.
template <typename Takes>
bool mailEach(const Deps& d, const CommandCall& c, std::string_view message, Takes takes) {
    // Recipients follow table order; blank entries are skipped before the predicate is asked.
    std::vector<std::string> recipients;
    for (const UserEntry& e : d.users.table().entries())
        if (!e.blank() && takes(e)) recipients.push_back(e.Name);
    return d.mail.SendMails(recipients, c.speaker, message);
}

CommandResult mail(const Deps& d, CommandCall& c) {
    // The first word is the recipient and the rest is the text. forceWhisper is set before the
    // checks, so it is already on for every answer this handler returns, refusals included.
    const std::string_view to = c.wordAt(0);
    if (to.empty()) return kNotTaken;
    c.forceWhisper = true;
    if (auto refusal = refuseStoredText("recipient", to)) return *refusal;
    if (auto refusal = refuseStoredText("mail text", rest(c))) return *refusal;
    // A failed store answers nothing here.
    if (!d.mail.SendMail(to, c.speaker, rest(c))) return kSilent;
    return "BotMail sent to " + std::string(to);
}

CommandResult inbox(const Deps& d, CommandCall& c) {
    c.forceWhisper = true;
    std::string answer = d.mail.ReadInbox(c.speaker);
    // An empty inbox gives silence rather than the "No Messages." line.
    return answer == kNoMessages ? kSilent : CommandResult::fromLineEnds(answer);
}

CommandResult clear(const Deps& d, CommandCall& c) {
    c.forceWhisper = true;
    const std::optional<std::string> answer = d.mail.ClearReadMail(c.speaker);
    // No answer from the store is silent. A caller below 20 access who had nothing to clear hears
    // nothing, and one at 20 or more hears "Cleared *0* read messages.".
    if (!answer || (c.access < kMailAccess && *answer == kClearedNone)) return kSilent;
    return *answer;
}

CommandResult mailAll(const Deps& d, CommandCall& c) {
    // mailall takes the whole argument text as the message, since it has no recipient word.
    if (auto refusal = refuseStoredText("mail text", c.args)) return *refusal;
    if (!mailEach(d, c, c.args, [](const UserEntry&) { return true; })) return kSilent;
    return "BotMail sent to all users.";
}

CommandResult accessMail(const Deps& d, CommandCall& c) {
    // The threshold must parse between 1 and the int64 maximum; zero, negatives and non-numbers
    // leave the call untaken.
    const auto threshold = leadingNumber(c.wordAt(0), 1, std::numeric_limits<int64_t>::max());
    if (!threshold) return kNotTaken;
    if (auto refusal = refuseStoredText("mail text", rest(c))) return *refusal;
    // The test is strictly greater: "accessmail 50 hi" reaches access 51 and up, not a user at
    // exactly 50.
    if (!mailEach(d, c, rest(c), [&](const UserEntry& e) { return e.Access > *threshold; })) return kSilent;
    return "BotMail sent to all users with " + std::to_string(*threshold) + "+ access";
}

}  // namespace

// Each lambda copies deps and its own handler pointer, so the loop's temporaries don't need to
// outlive registration.
void registerMailCommands(CommandRegistry& registry, const MailCommandDeps& deps) {
    using Handler = CommandResult (*)(const Deps&, CommandCall&);
    for (const auto& [name, handler] :
         std::initializer_list<std::pair<std::string_view, Handler>>{{"mail", mail},
                                                                     {"inbox", inbox},
                                                                     {"clearmsgs", clear},
                                                                     {"mailall", mailAll},
                                                                     {"accessmail", accessMail}})
        registry.attach(name, [deps, handler = handler](CommandCall& call) { return handler(deps, call); });
}

}  // namespace quarvel
