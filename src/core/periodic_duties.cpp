/*
 * Steps the six-minute autosave counter and calls the saver due this minute through run, which
 * skips any that are unset.
 */
#include "core/periodic_duties.h"

namespace quarvel {
void AutosaveCycle::advance(const BotSettings& s, const AutosaveSavers& savers) {
    ++counter_;
    switch (counter_) {
        case 3:
            if (s.Autosave) run(savers.saveUsers);
            break;
        case 4:
            if (s.Autosave) run(savers.saveShitlistAndTagbans);
            break;
        case 5:
            if (s.Autosave) run(savers.saveSafelist);
            break;
        case 6:
            counter_ = 0;
            // The queue credit is charged every sixth minute, even with Autosave off.
            run(savers.chargeQueueCredit);
            if (s.LastSeenEnabled && s.Autosave) run(savers.saveLastSeen);
            break;
        default:
            break;
    }
}

}  // namespace quarvel
