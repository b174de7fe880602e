/*
 * Registers the control command handlers, each a free function bound to a copy of the deps, or a
 * stored action run silently. Setters write a profile key only after refuseStoredText accepts the
 * value, and answer only when changeKey reports success. Channel moves go either through the line
 * queue (join) or straight through the BotControls callbacks (home, rejoin).
 */
#include "commands/control_commands.h"

#include <string>

#include "commands/command_texts.h"
#include "core/stored_text.h"
#include "core/text.h"

namespace quarvel {
namespace {

using Handler = CommandResult (*)(const ControlCommandDeps&, CommandCall&);

CommandResult join(const ControlCommandDeps& d, CommandCall& c) {
    // Unlike home and rejoin, join goes through the line queue as a "/j" line carrying the
    // argument text as given.
    d.queue.QueueLine("/j " + c.args, 1);
    return kSilent;
}

CommandResult home(const ControlCommandDeps& d, CommandCall&) {
    d.controls.joinChannel(d.config.home);
    return kSilent;
}

CommandResult rejoin(const ControlCommandDeps& d, CommandCall&) {
    // Leaves chat before joining CurrentChannel again, so the bot re-enters the channel it is
    // already in.
    d.controls.leaveChat();
    d.controls.joinChannel(d.chat.CurrentChannel);
    return kSilent;
}

CommandResult setHome(const ControlCommandDeps& d, CommandCall& c) {
    if (auto refusal = refuseStoredText("home channel", c.args)) return *refusal;
    // A profile that could not be written has said so in orange; nothing is reported as set.
    if (!d.profiles.changeKey("home", c.args)) return kSilent;
    return "Home Channel: " + c.args;
}

CommandResult setTrigger(const ControlCommandDeps& d, CommandCall& c) {
    // The trigger must stay one character: anything else leaves it as it is.
    const std::string_view trigger = trim(c.wordAt(0));
    // A size other than 1 returns kNotTaken, so the next family is asked instead of an answer
    // being given.
    if (trigger.size() != 1) return kNotTaken;
    if (auto refusal = refuseStoredText("trigger", trigger)) return *refusal;
    if (!d.profiles.changeKey("trigger", trigger)) return kSilent;
    return "Trigger set to: '" + std::string(trigger) + "' (ALT+" + triggerCode(trigger) + ")";
}

// The account keys take the first word; without one the key would be wiped, so nothing is done.
CommandResult setAccountKey(const ControlCommandDeps& d, const CommandCall& c, std::string_view key,
                            std::string answer) {
    const std::string_view value = c.wordAt(0);
    if (value.empty()) return kNotTaken;
    if (auto refusal = refuseStoredText(key, value)) return *refusal;
    if (!d.profiles.changeKey(key, value)) return kSilent;
    return answer;
}

CommandResult setName(const ControlCommandDeps& d, CommandCall& c) {
    // The answer is built before the call, from the same first word that becomes the username.
    return setAccountKey(d, c, "username", "New username set (" + std::string(c.wordAt(0)) + ").");
}
CommandResult setPass(const ControlCommandDeps& d, CommandCall& c) {
    // The password and key answers never echo the value.
    return setAccountKey(d, c, "password", "New password set.");
}
CommandResult setKey(const ControlCommandDeps& d, CommandCall& c) {
    return setAccountKey(d, c, "cdkey", "New CDkey set.");
}
CommandResult setExpKey(const ControlCommandDeps& d, CommandCall& c) {
    return setAccountKey(d, c, "expkey", "New expansion CDkey set.");
}

CommandResult run(const std::function<void()>& action) {
    action();
    return kSilent;
}

}  // namespace

void registerControlCommands(CommandRegistry& r, const ControlCommandDeps& d) {
    // d is captured by copy, so the handlers keep working after the caller's deps object is gone;
    // its references still name the same objects.
    const auto bind = [&r, d](std::string_view name, Handler handler) {
        r.attach(name, [d, handler](CommandCall& c) { return handler(d, c); });
    };
    const auto silently = [&r](std::string_view name, std::function<void()> action) {
        // The action is a copy taken at registration.
        r.attach(name, [action = std::move(action)](CommandCall&) { return run(action); });
    };
    bind("join", join);
    bind("home", home);
    bind("rejoin", rejoin);
    bind("sethome", setHome);
    bind("settrig", setTrigger);
    bind("setname", setName);
    bind("setpass", setPass);
    bind("setkey", setKey);
    bind("setexpkey", setExpKey);

    silently("reconnect", d.controls.reconnect);
    silently("quit", d.controls.quit);
    r.attach("cq", [d](CommandCall&) {
        d.controls.clearQueues();
        // cq answers with a text; scq below clears the same queues silently.
        return CommandResult("Queue Cleared");
    });
    silently("scq", d.controls.clearQueues);
    Console& console = d.console;
    // Only a reference to the console is captured, so the console must outlive the registry's
    // handlers.
    silently("cls", [&console] { console.clearView(); });

    Desktop& desktop = d.desktop;
    silently("minimize", [&desktop] { desktop.setWindowState(WindowState::Minimised); });
    silently("restore", [&desktop] { desktop.setWindowState(WindowState::Normal); });
    silently("hide", d.controls.hideWindow);
    silently("show", d.controls.showWindow);
}

}  // namespace quarvel
