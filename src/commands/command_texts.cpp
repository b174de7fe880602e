/*
 * Small answer builders: the on/off toggle, the help lines and the trigger's four-digit character
 * code.
 */
#include "commands/command_texts.h"

#include <cstdio>

namespace quarvel {

std::string ToggleOption(bool& option, std::string_view word) {
    if (word == "on" || word == "1") {
        option = true;
        return " enabled.";
    }
    if (word == "off" || word == "0") {
        option = false;
        return " disabled.";
    }
    // Any other word, the empty one included, leaves the option unchanged and only reports it.
    return option ? " is enabled." : " is disabled.";
}

std::vector<std::string> CommandHelpText() {
    return {
        "Partial list: [10] whoami, [20] ?ver, whois, say, ping[me], mail [40] users, seen <user>, .uptime",
        "[50] cq, k, safelist, banned, cbl [60] whispercmds, b, u, tb, squelch, promote, demote",
        "[70] status, greet, idle, ipban, unipban, exile, unexile, shitlist, tagban, ignoreguests",
        "[80] j, home, des, rejoin, cb, <option> <on/off/1/0>, c, invite, pass [90] sethome, f, efp, fw, "
        "mailall",
        "[100] opsmode, settrig, vbs, rs, set<name/pass/key/expkey>, reconnect, quit"};
}

std::string triggerCode(std::string_view trigger) {
    if (trigger.empty()) return {};
    char digits[8];
    // Going through unsigned char keeps bytes above 127 at 128 to 255, so at most three digits
    // plus padding fit the buffer; "!" gives "0033".
    std::snprintf(digits, sizeof digits, "%04u",
                  static_cast<unsigned>(static_cast<unsigned char>(trigger[0])));
    return digits;
}

}  // namespace quarvel
