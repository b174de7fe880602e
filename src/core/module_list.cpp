/*
 * Runs each lifecycle step over the modules in the order they were added, catching a module's
 * exception so the rest still run. It also steps the autosave counter once per minute.
 */
#include "core/module_list.h"

namespace quarvel {

void ModuleList::reportFailure(const std::exception& e) {
    // A bare throw rethrows the exception being handled; this works because each's catch is the
    // only caller.
    if (faults_ == ModuleFaults::Rethrow) throw;
    console_.LogError(5, e.what());
}

void ModuleList::load() {
    each([](Module& m) { m.load(); });
}

void ModuleList::save(const SaveMode& mode) {
    each([&](Module& m) { m.save(mode); });
}

void ModuleList::everySecond() {
    each([](Module& m) { m.everySecond(); });
}

void ModuleList::everyMinute(bool autosaveOn) {
    ++counter_;
    std::optional<StoredFile> turn;
    switch (counter_) {
        case 3:
            turn = StoredFile::Users;
            break;
        case 4:
            turn = StoredFile::ShitlistAndTagbans;
            break;
        case 5:
            turn = StoredFile::Safelist;
            break;
        case 6:
            counter_ = 0;
            turn = StoredFile::LastSeen;
            break;
        default:
            break;
    }
    // Minutes 1 and 2 save nothing. On a turn, the save reaches every module even with autosaving
    // off, and it runs before the minute work.
    if (turn) save(SaveMode::autosave(*turn, autosaveOn));
    each([](Module& m) { m.everyMinute(); });
}

void ModuleList::connected() {
    each([](Module& m) { m.connected(); });
}

void ModuleList::stop() {
    each([](Module& m) { m.stop(); });
}

void ModuleList::disconnected() {
    each([](Module& m) { m.disconnected(); });
}

}  // namespace quarvel
