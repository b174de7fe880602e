// The lifecycle every subsystem (connection, channel, moderation, users, commands, clan, scripting, extras)
// implements. The Bot holds its modules in dependency order and calls each step on all of them in that order.
#pragma once

#include <optional>

namespace quarvel {

// The stored files that the autosave cycle saves one per minute.
enum class StoredFile { Users, ShitlistAndTagbans, Safelist, LastSeen };

enum class SaveKind {
    Explicit,  // the owner's "&Save"
    Autosave,  // one step of the six-minute cycle; quiet
    Exit,      // the program ends (window closed, signal, logout, third error); quiet
};

struct SaveMode {
    SaveKind kind = SaveKind::Explicit;
    // For an autosave: the file whose turn it is. The cycle turns even while the owner has autosaving off
    // (`filesOn` false), because the queue charges its credit on the last-seen turn either way.
    std::optional<StoredFile> turn;
    bool filesOn = true;

    [[nodiscard]] static SaveMode explicitSave() { return {SaveKind::Explicit, std::nullopt, true}; }
    [[nodiscard]] static SaveMode exitSave() { return {SaveKind::Exit, std::nullopt, true}; }
    [[nodiscard]] static SaveMode autosave(StoredFile turn, bool filesOn) {
        return {SaveKind::Autosave, turn, filesOn};
    }

    // Whether this save writes `file`: every explicit and exit save does, an autosave only on its turn.
    [[nodiscard]] bool covers(StoredFile file) const {
        return kind != SaveKind::Autosave || (filesOn && turn == file);
    }
    // Saves other than the owner's write no success lines.
    [[nodiscard]] bool quiet() const { return kind != SaveKind::Explicit; }
    bool operator==(const SaveMode&) const = default;
};

class Module {
  public:
    virtual ~Module() = default;
    // Start-up and "&Reload": read the module's stored files.
    virtual void load() {}
    virtual void save(const SaveMode& mode) { (void)mode; }
    virtual void everySecond() {}
    // After the keep-alive and the autosave step.
    virtual void everyMinute() {}
    // The bot entered chat on a new connection.
    virtual void connected() {}
    // The connection ended, by any path.
    virtual void disconnected() {}
    // The program ends after its last save: nothing the module owns may tick, send or save any more.
    virtual void stop() {}
};

}  // namespace quarvel
