#include "core/periodic_duties.h"

namespace quarvel {
namespace {
void call(const Duty& d) {
    if (d) d();
}
}  // namespace

void AutosaveCycle::advance(const BotSettings& s, const AutosaveSavers& savers) {
    ++counter_;
    switch (counter_) {
        case 3:
            if (s.Autosave) call(savers.saveUsers);
            break;
        case 4:
            if (s.Autosave) call(savers.saveShitlistAndTagbans);
            break;
        case 5:
            if (s.Autosave) call(savers.saveSafelist);
            break;
        case 6:
            counter_ = 0;
            call(savers.chargeQueueCredit);
            if (s.LastSeenEnabled && s.Autosave) call(savers.saveLastSeen);
            break;
        default:
            break;
    }
}

}  // namespace quarvel
