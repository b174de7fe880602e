// libFuzzer target: arbitrary settings.ini (first byte even) or profile (odd) contents through the real
// loaders, then a save, then a reload in a fresh bot folder: the reload must give the same values. For
// settings.ini the second save must write the same bytes as the first; for a profile the window's fields
// and the quota keys must come back as they were saved.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile_harness.h"

namespace {

using quarvel::test::ProfileHarness;

constexpr std::string_view kProfileSettings = "[Options]\r\nProfile=Fuzz.ini\r\n";
constexpr std::string_view kProfile = "profiles/Fuzz.ini";

std::string savedSettings(std::string_view file) {
    ProfileHarness h;
    h.dir.write("settings.ini", file);
    h.settingsFile.LoadSettings();
    h.settingsFile.SaveSettings();
    return h.dir.read("settings.ini").value_or("<none>");
}

struct LoadedProfile {
    quarvel::ProfileFields fields;
    std::array<int32_t, 4> quota{};  // lines, seconds, wrap, longest line
    quarvel::Pacing pacing = quarvel::Pacing::Auto;
    bool valid = false;
};

LoadedProfile loadProfile(ProfileHarness& h) {
    h.settingsFile.LoadSettings();
    h.profiles.LoadConfig("Fuzz.ini");
    const quarvel::Profiles::Window w = h.profiles.openWindow();
    const quarvel::BotConfig& c = h.config;
    // Blank fields: the profile failed its checks, and the window shows nothing of it.
    return {w.fields,
            {c.quotalines, c.quotaseconds, c.quotawrap, c.quotamaxline},
            c.pacing,
            w.fields.product >= 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        const std::string once = savedSettings(bytes);
        if (savedSettings(once) != once) std::abort();
        return 0;
    }
    ProfileHarness first;
    first.dir.write("settings.ini", kProfileSettings);
    first.dir.write(kProfile, bytes);
    const LoadedProfile before = loadProfile(first);
    if (!before.valid) return 0;
    quarvel::Profiles::Window w = first.profiles.openWindow();
    first.profiles.Save(w);

    ProfileHarness again;
    again.dir.write("settings.ini", first.dir.read("settings.ini").value_or(""));
    again.dir.write(kProfile, first.dir.read(kProfile).value_or(""));
    const LoadedProfile after = loadProfile(again);
    if (!(after.fields == before.fields) || after.quota != before.quota || after.pacing != before.pacing)
        std::abort();
    return 0;
}
