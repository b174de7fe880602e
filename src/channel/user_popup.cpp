#include "channel/user_popup.h"

namespace quarvel {

std::string userPopupCommand(UserPopupCommand item, std::string_view name) {
    const char* word = "";
    switch (item) {
        case UserPopupCommand::Ban:
            word = "/ban ";
            break;
        case UserPopupCommand::Kick:
            word = "/kick ";
            break;
        case UserPopupCommand::Squelch:
            word = "/squelch ";
            break;
        case UserPopupCommand::Unsquelch:
            word = "/unsquelch ";
            break;
        case UserPopupCommand::Safelist:
            word = "/safeadd ";
            break;
        case UserPopupCommand::Shitlist:
            word = "/shitlist ";
            break;
        case UserPopupCommand::Designate:
            word = "/designate ";
            break;
        case UserPopupCommand::Whois:
            word = "/whois ";
            break;
    }
    return word + std::string(name);
}

std::string whisperInput(std::string_view name, std::string_view input) {
    return "/w " + std::string(name) + " " + std::string(input);
}

}  // namespace quarvel
