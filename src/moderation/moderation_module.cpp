/*
 * Wires the moderation parts to the bot: one FloodGuard shared by the password guard and the join
 * screen, the stored lists in the load and save lifecycle, and the once-a-second ticks. It also
 * handles the server's ban notices, which feed the roster, the auto-ban list, the timed bans and
 * the sweep.
 */
#include "moderation/moderation_module.h"

#include "moderation/ban_notices.h"

namespace quarvel {

// Members are built in declaration order, so flood_ exists before password_ and screen_ take
// references to it.
ModerationModule::ModerationModule(const Deps& d)
    : d_(d),
      flood_({d.clock, d.console, d.settings, d.chat, d.config, d.queue, d.lists, d.users,
              [&roster = d.roster] { roster.GUIUpdate(); }}),
      password_(d.settings, d.queue, flood_),
      sweep_(d.timers, d.console, d.chat, d.queue, d.lists, d.users),
      screen_({d.console, d.settings, d.chat, d.queue, d.roster, d.lists, flood_, password_, d.users}) {}

void ModerationModule::load() {
    d_.lists.LoadSafelist();
    d_.lists.LoadShitlist();
}

void ModerationModule::save(const SaveMode& mode) {
    StoredLists& lists = d_.lists;
    // Only the owner's own save may replace a file whose last load could not read it.
    const bool asked = mode.kind == SaveKind::Explicit;
    // If banlist.txt may not be replaced, the tagbans are still saved on their own when their file
    // allows it.
    if (mode.covers(StoredFile::ShitlistAndTagbans)) {
        // The shitlist save writes the tagbans too, as far as they may be written.
        if (asked || lists.shitlistMayBeRewritten())
            (void)lists.SaveShitlist(mode.quiet());
        else if (lists.tagbansMayBeRewritten())
            (void)lists.SaveTagbans(mode.quiet());
    }
    if (mode.covers(StoredFile::Safelist) && (asked || lists.safelistMayBeRewritten()))
        (void)lists.SaveSafelist(mode.quiet());
}

void ModerationModule::everySecond() {
    flood_.FloodTick();
    password_.PassTick();
    flood_.TimebanTick();
}

void ModerationModule::stop() { sweep_.stop(); }

void ModerationModule::HandleBanInfo(const std::string& text) {
    const BanNotice notice = readBanNotice(text);
    switch (notice.kind) {
        case BanNoticeKind::Ban:
            d_.roster.addBanned(notice.name);
            // Bans of spared users, or bans seen without ops, reach the roster but not the
            // auto-ban list.
            if (!flood_.spared(notice.name) && d_.chat.HaveOps) d_.lists.AddToAutoBanList(notice.name);
            return;
        case BanNoticeKind::Unban:
            RemoveFromAutoBanList(notice.name);
            flood_.RemoveTimeban(notice.name);
            d_.roster.remBanned(notice.name);
            return;
        case BanNoticeKind::Kick:
            return;
        case BanNoticeKind::Heir:
            d_.channel.DesignatedHeir = notice.name;
            return;
        case BanNoticeKind::None:
            break;
    }
    // Only text that is not a ban notice reaches an active sweep.
    if (sweep_.SweepMode() != 0) sweep_.SweepLine(text);
}

// The list removal matches the part before '@', so every realm's entry for the account is removed.
void ModerationModule::RemoveFromAutoBanList(const std::string& name) {
    d_.roster.remBanned(name);
    d_.lists.RemoveFromAutoBanList(name);
}

}  // namespace quarvel
