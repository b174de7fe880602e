// How the program was asked to run: which front end, and which bot folder. Plain C++ so the rules can be
// checked without starting anything; the environment comes in as a look-up function.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace quarvel {

// The value of an environment variable; nullopt when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// A window can be shown: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set (an explicit platform such
// as offscreen keeps the window).
[[nodiscard]] bool displayAvailable(const EnvLookup& env);

// $XDG_DATA_HOME/quarvel, or ~/.local/share/quarvel when XDG_DATA_HOME is unset or not absolute; nullopt
// when neither that nor HOME gives an absolute folder.
[[nodiscard]] std::optional<std::filesystem::path> botsHome(const EnvLookup& env);

// A bot name is one plain folder name: no path separator, no control character, not "." or "..".
[[nodiscard]] bool validBotName(const std::string& name);

// A folder of the system's own programs (/usr/..., /bin, /sbin): never a bot folder, even for root.
[[nodiscard]] bool isSystemFolder(const std::filesystem::path& folder);

struct FolderRequest {
    std::optional<std::string> folder;   // --folder DIR
    std::optional<std::string> botName;  // --bot NAME
    std::filesystem::path programFolder;
    bool programFolderWritable = false;  // and not a system folder
};

// The bot folder, or the reason there is none: --folder as given; --bot NAME under the bots' home; else
// the program's folder when it is writable (a copy unpacked by hand), the bots' home "default" otherwise.
[[nodiscard]] std::variant<std::filesystem::path, std::string> chooseBotFolder(const FolderRequest& request,
                                                                               const EnvLookup& env);

}  // namespace quarvel
