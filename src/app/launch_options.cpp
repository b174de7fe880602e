/*
 * Pure rules for choosing how and where the bot runs. The environment comes only through the
 * EnvLookup passed in, so each result depends on the arguments alone.
 */
#include "app/launch_options.h"

namespace quarvel {
namespace {

bool isSet(const EnvLookup& env, const char* name) {
    const std::optional<std::string> value = env(name);
    // An empty value counts as unset, e.g. DISPLAY="".
    return value && !value->empty();
}

}  // namespace

bool displayAvailable(const EnvLookup& env) {
    return isSet(env, "DISPLAY") || isSet(env, "WAYLAND_DISPLAY") || isSet(env, "QT_QPA_PLATFORM");
}

std::optional<std::filesystem::path> botsHome(const EnvLookup& env) {
    // Relative values are invalid for the XDG variables and are ignored.
    if (const auto data = env("XDG_DATA_HOME"); data && std::filesystem::path(*data).is_absolute())
        return std::filesystem::path(*data) / "quarvel";
    if (const auto home = env("HOME"); home && std::filesystem::path(*home).is_absolute())
        return std::filesystem::path(*home) / ".local" / "share" / "quarvel";
    return std::nullopt;
}

bool validBotName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == '\x7F') return false;
    return true;
}

bool isSystemFolder(const std::filesystem::path& folder) {
    const std::filesystem::path clean = folder.lexically_normal();
    if (!clean.has_root_directory()) return false;
    auto part = clean.begin();
    // Path parts start with the root "/", so the second part is the first folder. For example,
    // "/usr/lib/../bin" normalises to "/usr/bin", whose second part is "usr", giving true. "/"
    // alone and relative paths give false.
    if (part == clean.end() || ++part == clean.end()) return false;  // the root alone
    return *part == "usr" || *part == "bin" || *part == "sbin";
}

std::variant<std::filesystem::path, std::string> chooseBotFolder(const FolderRequest& request,
                                                                 const EnvLookup& env) {
    // Both options together is an error before anything else is checked. An empty --folder is an
    // error too.
    if (request.folder && request.botName) return std::string("--folder and --bot cannot be used together");
    if (request.folder) {
        if (request.folder->empty()) return std::string("--folder needs a folder");
        return std::filesystem::path(*request.folder);
    }
    // Only with no --bot does a writable program folder win. Otherwise the name defaults to
    // "default": with XDG_DATA_HOME unset and HOME=/home/u the result is
    // /home/u/.local/share/quarvel/default.
    if (!request.botName && request.programFolderWritable) return request.programFolder;
    const std::string name = request.botName.value_or("default");
    if (!validBotName(name)) return "\"" + name + "\" is not a usable bot name: give one plain folder name";
    const std::optional<std::filesystem::path> home = botsHome(env);
    if (!home) return std::string("neither XDG_DATA_HOME nor HOME names a folder for the bot; give --folder");
    return *home / name;
}

}  // namespace quarvel
