#include "core/profiles.h"

#include <algorithm>
#include <filesystem>

#include "core/colors.h"
#include "core/text.h"

namespace quarvel {
namespace {

constexpr std::string_view kFolder = "profiles";
constexpr std::string_view kSection = "Config";

void eraseAll(std::string& text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The text each profile key would be written with, or nothing where the fields leave the key as it is
// (no product option and no plug option chosen).
std::vector<std::pair<std::string_view, std::optional<std::string>>> keyTexts(const ProfileFields& f) {
    std::optional<std::string> product;
    if (f.product >= 0 && f.product < 7) product = kProductCodes[f.product];
    std::optional<std::string> plug;
    if (f.plugYes)
        plug = "True";
    else if (f.plugNo)
        plug = "False";
    return {{"username", f.username},
            {"password", f.password},
            {"cdkey", f.cdkey},
            {"expkey", f.expkey},
            {"home", f.home},
            {"trigger", f.trigger},
            {"server", f.server},
            {"product", product},
            {"plug", plug},
            {"autoconnect", booleanText(f.autoconnect)},
            {"usebnls", booleanText(f.usebnls)}};
}

bool taken(const std::vector<std::string>& items, std::string_view name, std::optional<size_t> except = {}) {
    for (size_t i = 0; i < items.size(); ++i)
        if ((!except || i != *except) && equalsNoCase(items[i], name)) return true;
    return false;
}

}  // namespace

bool isKnownProduct(std::string_view code) { return findProduct(code) != nullptr; }

bool isSafeProfileName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.front() != '.' &&
           name.find('\0') == std::string_view::npos;
}

std::string newProfileName(std::string_view nameField, std::string_view selected,
                           const std::vector<std::string>& items) {
    std::string name =
        (nameField.empty() || equalsNoCase(nameField, selected)) ? "New Profile" : std::string(nameField);
    eraseAll(name, ".ini");
    while (taken(items, name + ".ini")) name += "~";
    return name + ".ini";
}

std::string renamedProfileName(std::string_view nameField, size_t index,
                               const std::vector<std::string>& items) {
    std::string name(nameField);
    eraseAll(name, ".ini");
    while (taken(items, name + ".ini", index)) name += "~";
    return name + ".ini";
}

bool Profiles::refuseUnsafe(std::string_view name) const {
    if (isSafeProfileName(name)) return false;
    console_.AddChat("<;Invalid profile name '" + std::string(name) +
                         "': a profile name may not contain / or \\ or start with a dot;>",
                     colors::Orange);
    return true;
}

std::string Profiles::profilePath(std::string_view name) const {
    const auto found = folder_.findNoCase(kFolder, name);
    return std::string(kFolder) + "/" + (found ? *found : std::string(name));
}

void Profiles::LoadConfig(std::string_view name) {
    const std::string shown = "profiles\\" + std::string(name);
    loaded_.reset();
    if (refuseUnsafe(name)) {
        config_.autoconnect = false;
        return;
    }
    const auto found = folder_.findNoCase(kFolder, name);
    const auto doc = found ? ini_.load(profilePath(name)) : std::nullopt;
    if (!doc) {
        console_.AddChat("<!!Config File Not Found('" + shown + "')!!>", colors::Orange);
        config_.autoconnect = false;
        return;
    }
    config_.server = kDefaultRealmServer;
    config_.autoconnect = false;
    config_.plug = false;
    config_.usebnls = true;

    const auto read = [&](std::string_view key) { return doc->get(kSection, key).value_or(std::string{}); };
    config_.username = read("username");
    config_.password = read("password");
    config_.cdkey = read("cdkey");
    config_.expkey = read("expkey");
    config_.product = read("product");
    config_.product.resize(4, ' ');
    config_.server = read("server");
    if (auto plug = parseBoolean(read("plug"))) config_.plug = *plug;
    config_.trigger = read("trigger");
    if (config_.trigger.empty()) config_.trigger = ".";
    config_.home = read("home");
    if (auto v = parseBoolean(read("autoconnect"))) config_.autoconnect = *v;
    if (auto v = parseBoolean(read("usebnls"))) config_.usebnls = *v;

    config_.BNLSPassword.clear();
    config_.home = std::string(trim(config_.home));
    readQuotaKeys(*doc);
    readPacing(*doc);

    bool valid = true;
    const auto invalid = [&](const std::string& message) {
        console_.AddChat(message, colors::Orange);
        config_.autoconnect = false;
        valid = false;
    };
    if (config_.cdkey.empty()) invalid("<;No CD-KEY in Config File!;>");
    if (config_.username.empty()) invalid("<;No Username in Config File!;>");
    if (config_.password.empty()) invalid("<;No Password in Config File!;>");
    if (config_.server.empty()) invalid("<;No Server in Config File!;>");
    if (!isKnownProduct(config_.product))
        invalid("<;Invalid Product in Config File! - '" + config_.product + "' ;>");
    loaded_ = Loaded{*found, fieldsFromConfig(), valid};

    console_.AddChat("Config file loaded (" + shown + ")", colors::Silver);
}

void Profiles::readQuotaKeys(const IniDocument& doc) {
    const struct {
        std::string_view key;
        int32_t BotConfig::*field;
        int32_t max;
    } keys[] = {{"quotalines", &BotConfig::quotalines, kMaxQuotaValue},
                {"quotaseconds", &BotConfig::quotaseconds, kMaxQuotaSeconds},
                {"quotawrap", &BotConfig::quotawrap, kMaxQuotaValue},
                {"quotamaxline", &BotConfig::quotamaxline, kMaxQuotaValue}};
    for (const auto& k : keys) {
        config_.*k.field = 0;
        const std::string text = doc.get(kSection, k.key).value_or(std::string{});
        if (text.empty()) continue;
        if (const auto n = parseNumber(text, 0, k.max)) {
            config_.*k.field = static_cast<int32_t>(*n);
            continue;
        }
        console_.AddChat("<;Invalid " + std::string(k.key) + " in Config File! - '" + text + "' ;>",
                         colors::Orange);
    }
}

void Profiles::readPacing(const IniDocument& doc) {
    config_.pacing = Pacing::Auto;
    const std::string text(trim(doc.get(kSection, "pacing").value_or(std::string{})));
    if (text.empty() || equalsNoCase(text, "auto")) return;
    if (equalsNoCase(text, "credit")) {
        config_.pacing = Pacing::Credit;
    } else if (equalsNoCase(text, "quota")) {
        config_.pacing = Pacing::Quota;
    } else {
        console_.AddChat("<;Invalid pacing in Config File! - '" + text + "' ;>", colors::Orange);
    }
}

void Profiles::reloadConfig() {
    if (s_.Profile.empty()) {
        console_.AddChat("Error: No profile file specified! (Settings > Profiles)", colors::Orange);
        return;
    }
    LoadConfig(s_.Profile);
}

std::vector<std::string> Profiles::listProfiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_.path(kFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find(".ini") != std::string::npos && name != ".ini" && it->is_regular_file(ec))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end(),
              [](const std::string& a, const std::string& b) { return toLower(a) < toLower(b); });
    return out;
}

void Profiles::fillFields(Window& w) const {
    const std::string fontSize = w.fields.fontSize;
    w.fields = fieldsFromConfig();
    w.fields.fontSize = fontSize;
}

void Profiles::fillFromLoaded(Window& w) const {
    if (baselineFor(w.CurrentProfile)) {
        fillFields(w);
        return;
    }
    // BotConfig still holds another profile's values: shown under this name, a save would write them here.
    const std::string fontSize = w.fields.fontSize;
    w.fields = ProfileFields{};
    w.fields.fontSize = fontSize;
}

ProfileFields Profiles::fieldsFromConfig() const {
    ProfileFields f;
    f.username = config_.username;
    f.password = config_.password;
    f.cdkey = config_.cdkey;
    f.expkey = config_.expkey;
    f.home = config_.home;
    f.trigger = config_.trigger;
    f.server = config_.server;
    for (int i = 0; i < 7; ++i)
        if (config_.product == kProductCodes[i]) f.product = i;
    f.plugYes = config_.plug;
    f.plugNo = !config_.plug;
    f.autoconnect = config_.autoconnect;
    f.usebnls = config_.usebnls;
    return f;
}

Profiles::Window Profiles::openWindow() {
    Window w;
    w.fields.fontSize = std::to_string(s_.FontSize);
    std::error_code ec;
    std::filesystem::create_directories(folder_.path(kFolder), ec);
    w.items = listProfiles();
    if (w.items.empty()) {
        w.items.push_back("Quarvel.ini");
        w.CurrentProfile = w.items.front();
        w.selected = 0;
        return w;
    }
    for (size_t i = 0; i < w.items.size(); ++i) {
        if (equalsNoCase(w.items[i], s_.Profile)) {
            w.selected = static_cast<int>(i);
            w.CurrentProfile = w.items[i];
            // BotConfig holds another profile's values (or none) when the named file could not be loaded
            // before: shown under this name they would be saved into this file.
            if (!baselineFor(w.CurrentProfile)) LoadConfig(w.CurrentProfile);
            fillFromLoaded(w);
            return w;
        }
    }
    w.selected = 0;
    w.CurrentProfile = w.items.front();
    LoadConfig(w.CurrentProfile);
    fillFromLoaded(w);
    return w;
}

void Profiles::Save(const Window& w) {
    const ProfileFields& f = w.fields;
    const auto fail = [&](long number, std::string_view description) {
        console_.AddChat(",; Error Saving Profile(" + w.CurrentProfile + ") #" + std::to_string(number) +
                             " - " + std::string(description),
                         colors::White);
    };
    int fontSize = 0;
    if (auto n = parseNumber(f.fontSize, -32768, 32767))
        fontSize = static_cast<int>(*n);
    else
        fail(13, "Type mismatch");
    if (fontSize > 5) {
        settingsFile_.applyFontSize(fontSize);
        s_.FontSize = static_cast<int16_t>(fontSize);
        settingsFile_.writeKey("Options", "FontSize", std::to_string(fontSize));
    }

    std::string name = w.CurrentProfile;
    if (!endsWith(name, ".ini")) name += ".ini";
    if (refuseUnsafe(name)) return;
    const bool written = writeProfile(name, f, baselineFor(name), /*mayCreate=*/true);
    // Only the loaded profile's values go into BotConfig: another's would reach the running bot, and the
    // next automatic save would write them into the loaded profile's file.
    if (written && baselineFor(name)) {
        // The profile in force now reads as the window wrote it; the next automatic save compares with that.
        takeIntoConfig(f);
        loaded_->fields = fieldsFromConfig();
    } else if (baselineFor(name)) {
        config_.home = f.home;
        config_.trigger = f.trigger;
        config_.plug = f.plugYes;
        config_.autoconnect = f.autoconnect;
        config_.usebnls = f.usebnls;
    }
    if (!written) {
        fail(75, "Path/File access error");
        return;
    }
    console_.AddChat("Profile saved (" + w.CurrentProfile + ")", colors::Silver);
}

void Profiles::takeIntoConfig(const ProfileFields& f) {
    config_.username = f.username;
    config_.password = f.password;
    config_.cdkey = f.cdkey;
    config_.expkey = f.expkey;
    config_.home = f.home;
    config_.trigger = f.trigger;
    config_.server = f.server;
    if (f.product >= 0 && f.product < 7) config_.product = kProductCodes[f.product];
    if (f.plugYes || f.plugNo) config_.plug = f.plugYes;
    config_.autoconnect = f.autoconnect;
    config_.usebnls = f.usebnls;
}

const ProfileFields* Profiles::baselineFor(std::string_view name) const {
    return loaded_ && equalsNoCase(loaded_->name, name) ? &loaded_->fields : nullptr;
}

bool Profiles::writeProfile(const std::string& name, const ProfileFields& fields,
                            const ProfileFields* baseline, bool mayCreate) const {
    const std::string file = profilePath(name);
    // Only the profile window creates profiles; an automatic save never brings back a removed file.
    auto doc = mayCreate ? ini_.loadForUpdate(file) : ini_.load(file);
    if (!doc) return false;
    const auto before = baseline ? keyTexts(*baseline) : decltype(keyTexts(fields)){};
    const auto now = keyTexts(fields);
    bool changed = !baseline;
    for (size_t i = 0; i < now.size(); ++i) {
        const auto& [key, text] = now[i];
        // A key nothing in this run changed keeps its line exactly as the owner wrote it: however long,
        // whatever its form, even a value the bot could not use.
        if (baseline && text == before[i].second) continue;
        if (text) {
            doc->set(kSection, key, *text);
            changed = true;
        } else if (!baseline && key == "product") {
            doc->set(kSection, key, kProductCodes[0]);  // a new profile without a chosen product
            changed = true;
        }
    }
    return !changed || ini_.save(file, *doc);
}

void Profiles::reportSaveError(std::string_view name) const {
    console_.AddChat(",; Error Saving Profile(" + std::string(name) + ") #75 - Path/File access error",
                     colors::White);
}

void Profiles::saveCurrent() {
    // A profile that failed its checks is left for the owner to mend; rewriting it would only spread the
    // defaults that replaced what could not be read.
    if (!loaded_ || !loaded_->valid) return;
    if (!writeProfile(loaded_->name, fieldsFromConfig(), &loaded_->fields, /*mayCreate=*/false)) {
        reportSaveError(loaded_->name);
        return;
    }
    console_.AddChat("Profile saved (" + loaded_->name + ")", colors::Silver);
}

bool Profiles::changeKey(std::string_view key, std::string_view value) {
    static constexpr struct {
        std::string_view key;
        std::string BotConfig::*config;
        std::string ProfileFields::*field;
    } kKeys[] = {{"username", &BotConfig::username, &ProfileFields::username},
                 {"password", &BotConfig::password, &ProfileFields::password},
                 {"cdkey", &BotConfig::cdkey, &ProfileFields::cdkey},
                 {"expkey", &BotConfig::expkey, &ProfileFields::expkey},
                 {"home", &BotConfig::home, &ProfileFields::home},
                 {"trigger", &BotConfig::trigger, &ProfileFields::trigger}};
    const auto k =
        std::find_if(std::begin(kKeys), std::end(kKeys), [&](const auto& e) { return e.key == key; });
    if (k == std::end(kKeys)) return false;
    // The profile in force is the one the settings name, also while the profile window has loaded another
    // into BotConfig; without a name, the one loaded.
    const std::string name = s_.Profile.empty() && loaded_ ? loaded_->name : s_.Profile;
    // BotConfig holding the profile the window shows takes nothing: the next automatic save would write the
    // value into that profile, and cancelling the window reloads the one in force from its file anyway.
    const bool holdsOther = loaded_ && !equalsNoCase(loaded_->name, name);
    if (!holdsOther) config_.*k->config = std::string(value);
    if (name.empty()) {
        console_.AddChat("Error: No profile file specified! (Settings > Profiles)", colors::Orange);
        return false;
    }
    if (refuseUnsafe(name)) return false;
    if (!ini_.WriteIniValue(kSection, key, value, profilePath(name))) {
        reportSaveError(name);
        return false;
    }
    // The file now holds the value: the next automatic save has nothing more to write for it.
    if (loaded_ && !holdsOther) loaded_->fields.*k->field = std::string(value);
    return true;
}

void Profiles::select(Window& w, int index) {
    if (index < 0 || index >= static_cast<int>(w.items.size())) return;
    w.nameField = w.items[static_cast<size_t>(index)];
    w.selected = index;
    if (equalsNoCase(w.items[static_cast<size_t>(index)], w.CurrentProfile)) return;
    Save(w);
    w.CurrentProfile = w.items[static_cast<size_t>(index)];
    LoadConfig(w.CurrentProfile);
    fillFromLoaded(w);
}

void Profiles::addProfile(Window& w) {
    Save(w);
    const std::string selected = w.selected >= 0 ? w.items[static_cast<size_t>(w.selected)] : std::string{};
    const std::string name = newProfileName(w.nameField, selected, w.items);
    if (refuseUnsafe(name)) return;
    w.items.push_back(name);
    w.CurrentProfile = name;
    w.selected = static_cast<int>(w.items.size() - 1);
    // The new profile starts with the values shown, and the window keeps showing them: BotConfig holds the
    // profile in force, not this one.
    Save(w);
}

void Profiles::removeProfile(Window& w) {
    if (w.selected < 0 || w.selected >= static_cast<int>(w.items.size())) return;
    const std::string name = w.items[static_cast<size_t>(w.selected)];
    if (baselineFor(name)) loaded_.reset();  // the profile in force is gone; nothing may write it back
    std::error_code ec;
    if (!isSafeProfileName(name) || !std::filesystem::remove(folder_.path(profilePath(name)), ec) || ec)
        console_.AddChat(",; Error Removing File: #53 File not found", colors::White);
    w.items.erase(w.items.begin() + w.selected);
    console_.AddChat(",;Config: " + name + " deleted;,", colors::Red);
    // The fields must show the new current profile, or the next save would write them into its file.
    w.fields = ProfileFields{};
    w.fields.fontSize = std::to_string(s_.FontSize);
    if (w.items.empty()) {
        w.items.push_back("Quarvel.ini");
        w.CurrentProfile = w.items.front();
        w.selected = 0;
        return;
    }
    w.CurrentProfile = w.items.front();
    w.selected = 0;
    LoadConfig(w.CurrentProfile);
    fillFromLoaded(w);
}

void Profiles::renameProfile(Window& w) {
    if (w.selected < 0 || w.selected >= static_cast<int>(w.items.size()) || w.nameField.empty()) return;
    const size_t index = static_cast<size_t>(w.selected);
    const std::string oldName = w.items[index];
    const std::string newName = renamedProfileName(w.nameField, index, w.items);
    if (refuseUnsafe(newName)) return;
    const auto fail = [&](long number, std::string_view description) {
        console_.AddChat(
            ",; Error Removing File: #" + std::to_string(number) + " " + std::string(description),
            colors::White);
    };
    // A rename never replaces another file, even one the list does not show.
    const auto existing = folder_.findNoCase(kFolder, newName);
    if (existing && !equalsNoCase(*existing, oldName)) {
        fail(58, "File already exists");
        return;  // keeping the item: saving under the taken name would write into that other file
    }
    std::error_code ec;
    std::filesystem::rename(folder_.path(profilePath(oldName)),
                            folder_.path(std::string(kFolder) + "/" + newName), ec);
    if (ec) fail(53, "File not found");
    if (!ec && baselineFor(oldName)) loaded_->name = newName;  // the profile in force moved with its file
    // The settings follow the file: left alone they would name one that no longer exists, and cancelling
    // the window or the next start would find no profile.
    if (!ec && equalsNoCase(s_.Profile, oldName)) {
        s_.Profile = newName;
        settingsFile_.writeKey("Options", "Profile", newName);
    }
    w.CurrentProfile = newName;
    w.items[index] = newName;
    console_.AddChat(",; Profile Renamed to '" + newName + ";", colors::Red);
}

void Profiles::saveAndUse(Window& w) {
    Save(w);
    console_.AddChat(" (Config file editor)", colors::Green);
    s_.Profile = w.CurrentProfile;
    settingsFile_.writeKey("Options", "Profile", w.CurrentProfile);
    reloadConfig();
}

}  // namespace quarvel
