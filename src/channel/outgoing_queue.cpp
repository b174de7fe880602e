#include "channel/outgoing_queue.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "channel/line_words.h"
#include "channel/server_family.h"
#include "core/colors.h"
#include "core/secrets.h"
#include "core/settings_file.h"
#include "core/text.h"

namespace quarvel {
namespace {

using namespace colors;

constexpr size_t kCutAbove = 200;  // longer lines are cut ...
constexpr size_t kCutTo = 250;     // ... to this length, so only lines above 250 change
constexpr size_t kBanLength = 200;
constexpr size_t kBanQueueSize = 4;
constexpr size_t kLastFilled = OutgoingQueue::kSlots - 2;  // slot 24

constexpr int32_t kCreditLimit = 600;
constexpr int32_t kLineCharge = 185;
constexpr int32_t kFloodModeCharge = 20;
constexpr int32_t kFloodMode1Length = 60;
constexpr int32_t kLoadPenalty = 3000;
constexpr int32_t kLoadLinesFree = 16;
// CreditTick runs at most a few seconds ahead of now (burst penalties move it forward); a difference far
// below zero is a tick from before the counter wrapped, long drained.
constexpr int32_t kCreditTickAhead = 600000;
constexpr uint32_t kRandomDelayMax = 1000;

// What servers of this kind count with their stock settings.
constexpr QuotaSettings kFoundQuota{5, 5, 40, 200};

// Commands whose second word is an account name; Diablo II needs "*" before the account.
constexpr std::array<std::string_view, 14> kDiabloNameCommands = {
    "/ban",     "/w",         "/whisper", "/msg",       "/m",     "/message", "/kick",
    "/squelch", "/unsquelch", "/unban",   "/designate", "/whois", "/whereis", "/stats"};

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool isDiablo(const Product& product) { return product.wire == "VD2D" || product.wire == "PX2D"; }

std::string diabloNames(const std::string& text) {
    if (text.empty() || text.front() != '/') return text;
    const auto words = lineWords(text);
    if (words.size() < 2) return text;
    if (std::find(kDiabloNameCommands.begin(), kDiabloNameCommands.end(), words[0]) ==
        kDiabloNameCommands.end())
        return text;
    std::string out(words[0]);
    for (size_t i = 1; i < words.size(); ++i) {
        out += ' ';
        if (i == 1 && words[1].front() != '*') out += '*';
        out += words[i];
    }
    return out;
}

std::string secondWordLower(std::string_view line) {
    const auto words = lineWords(line);
    return words.size() > 1 ? toLower(words[1]) : std::string{};
}

}  // namespace

OutgoingQueue::OutgoingQueue(const Deps& deps) : d_(deps), creditTick_(deps.clock.tickCount()) {
    TimerQ_ = d_.timers.createTimer("TimerQ", [this] { DrainQueue(); });
    TimerQ_->setInterval(kIdleTickMs);
}

// --- credit ---

int32_t OutgoingQueue::RequiredDelay(int32_t length) {
    drainCredit(kMsPerUnit);
    const int64_t cost = int64_t{length} + kLineCharge + int64_t{kFloodModeCharge} * d_.chat.FloodMode;
    const int64_t total = cost + sendCredit_;
    if (total > kCreditLimit) return saturate((total - kCreditLimit) * kMsPerUnit);
    sendCredit_ = saturate(total);
    return 0;
}

void OutgoingQueue::drainCredit(int32_t msPerUnit) {
    if (msPerUnit <= 0) msPerUnit = kMsPerUnit;
    const uint32_t now = d_.clock.tickCount();
    const int32_t elapsed = tickDiff(now, creditTick_);
    if (elapsed < -kCreditTickAhead || int64_t{sendCredit_} * msPerUnit < elapsed) {
        sendCredit_ = 0;
    } else {
        // Halves to even, as the documented arithmetic rounds.
        const auto drained = static_cast<int64_t>(std::nearbyint(static_cast<double>(elapsed) / msPerUnit));
        sendCredit_ = saturate(int64_t{sendCredit_} - drained);
    }
    creditTick_ = now;
}

void OutgoingQueue::addCredit(int64_t units) { sendCredit_ = saturate(sendCredit_ + units); }

void OutgoingQueue::chargeCredit(int32_t units) { addCredit(units); }

void OutgoingQueue::burstAccounting(bool withReset) {
    const uint32_t now = d_.clock.tickCount();
    const int32_t since = tickDiff(now, burstTick_);
    // Before the first line there is no window; a window from before the tick counter wrapped is long over.
    const bool longAgo = !burstWindowOpen_ || since < 0;
    if (withReset && (longAgo || since > 20000)) burstCount_ = 0;
    if (longAgo || since > 12000) {
        burstTick_ = now;
        burstWindowOpen_ = true;
        burstCount_ = std::max(0, burstCount_ - 2);
        return;
    }
    if (burstCount_ < std::numeric_limits<int32_t>::max()) ++burstCount_;
    if (burstCount_ > 3) {
        creditTick_ += 3000;
        addCredit(100);
    }
    if (burstCount_ > 4) addCredit(500);
    if (burstCount_ > 5) {
        creditTick_ += 200;
        addCredit(400);
    }
    if (burstCount_ > 6) addCredit(1000);
}

void OutgoingQueue::countLoadSend(std::string_view notice) {
    if (!loadMode_) return;
    if (loadSendCount_ < std::numeric_limits<int32_t>::max()) ++loadSendCount_;
    if (loadSendCount_ > kLoadLinesFree) {
        addCredit(kLoadPenalty);
        // Under the quota's pacing the penalty holds nothing back, so nothing is said to be delayed.
        if (!quotaPacing()) d_.console.AddChat(notice, Yellow);
        loadSendCount_ = 0;
    }
}

// --- the line queue ---

void OutgoingQueue::insertAt(size_t slot, std::string text, int16_t priority) {
    for (size_t k = kLastFilled; k > slot; --k) queue_[k] = std::move(queue_[k - 1]);
    queue_[slot] = QueueSlot{std::move(text), priority};
}

bool OutgoingQueue::insertLine(std::string text, int16_t priority) {
    size_t j = 0;
    while (j < kSlots && queue_[j].priority != 0 && queue_[j].priority >= priority) ++j;
    if (j <= kLastFilled) {
        insertAt(j, std::move(text), priority);
        return true;
    }
    queue_[kLastFilled] = QueueSlot{std::move(text), priority};
    return false;
}

void OutgoingQueue::removeSlot(size_t slot) {
    for (size_t k = slot; k + 1 < kSlots; ++k) queue_[k] = std::move(queue_[k + 1]);
    queue_[kSlots - 1] = QueueSlot{};
}

void OutgoingQueue::removeBan(size_t slot) {
    for (size_t k = slot; k + 1 < kBanSlots; ++k) bans_[k] = std::move(bans_[k + 1]);
    bans_[kBanSlots - 1].clear();
}

void OutgoingQueue::clearLineQueue() { queue_.fill(QueueSlot{}); }

void OutgoingQueue::freeBlankHead() {
    if (queue_[0].priority == 0 && queue_[1].priority != 0) removeSlot(0);
}

void OutgoingQueue::QueueLine(std::string_view text, int16_t priority) {
    // Priority 0 marks a free slot; such a line would vanish.
    const int16_t p = std::max<int16_t>(priority, 1);
    std::string line(text.size() > kCutAbove ? text.substr(0, kCutTo) : text);
    if (isDiablo(d_.connection.product())) line = diabloNames(line);
    bool drain = false;
    for (std::string& piece : splitForQuota(line, quota().longestPiece()))
        drain = insertLine(std::move(piece), p) || drain;
    if (drain) DrainQueue();
}

// --- draining ---

template <typename Step>
void OutgoingQueue::guarded(Step step) {
    // A send may report back at once (an error event from a fake, a console hook); the running drain then
    // looks again instead of a second one starting inside it.
    if (draining_) {
        drainAgain_ = true;
        return;
    }
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    };
    {
        Running running(draining_);
        nextWait_.reset();
        step();
        if (std::exchange(drainAgain_, false)) drainLoop();
    }
    settleTimer();
}

void OutgoingQueue::DrainQueue() {
    guarded([this] { drainLoop(); });
}

void OutgoingQueue::SendNextBan() {
    guarded([this] { (void)sendNextBan(); });
}

void OutgoingQueue::drainLoop() {
    if (stopped_) return;
    const auto again = [this] { return std::exchange(drainAgain_, false); };
    for (;;) {
        const BanStep ban = sendNextBan();
        // A ban the quota holds is not overtaken by a line the quota would let through.
        if (ban == BanStep::QuotaWait) {
            if (again()) continue;
            return;
        }
        freeBlankHead();
        if (queue_[0].priority == 0) {
            if (ban == BanStep::Sent || again()) continue;
            return;
        }
        // In maximum flood protection talk and whispers wait until it is lowered.
        if (d_.chat.FloodMode == 2 && queue_[0].priority <= 1) {
            if (again()) continue;
            return;
        }
        splitHead();
        const std::string_view head = queue_[0].text;
        if (const int32_t q = quotaWait(withoutTrailingBlanks(head).size()); q > 0) {
            needWait(q);
            if (again()) continue;
            return;
        }
        const size_t length = head.size() + (d_.chat.FloodMode == 1 ? kFloodMode1Length : 0);
        if (const int32_t d = RequiredDelay(saturate(static_cast<int64_t>(length)));
            d != 0 && !quotaPacing()) {
            needWait(d);
            if (again()) continue;
            return;
        }
        // When the last line leaves, the line queue is empty and the bans that wait stay queued. Nothing is
        // cleared here: a line the server dropped during the send may already stand at the head again.
        popQueue();
        burstAccounting(true);
        countLoadSend("[Bot](LoadMode):  Queue Delayed");
    }
}

// A line queued (or sent and refused) before the server's quota was known may be longer than it allows.
void OutgoingQueue::splitHead() {
    const size_t longest = quota().longestPiece();
    if (queue_[0].text.size() <= longest) return;
    std::vector<std::string> pieces = splitForQuota(queue_[0].text, longest);
    if (pieces.size() < 2) return;
    const int16_t priority = queue_[0].priority;
    removeSlot(0);
    for (size_t i = pieces.size(); i-- > 0;) insertAt(0, std::move(pieces[i]), priority);
}

void OutgoingQueue::popQueue() {
    QueueSlot head = std::move(queue_[0]);
    removeSlot(0);
    try {
        sendLine(head.text, true, Origin::Line, head.priority);
    } catch (const std::exception&) {
        d_.console.AddChat("Queue pop error", Red);
    }
}

OutgoingQueue::BanStep OutgoingQueue::sendNextBan() {
    if (bans_[0].empty()) return BanStep::None;
    if (const int32_t q = quotaWait(withoutTrailingBlanks(bans_[0]).size()); q > 0) {
        needWait(q);
        return BanStep::QuotaWait;
    }
    if (const int32_t d = RequiredDelay(saturate(static_cast<int64_t>(bans_[0].size())));
        d != 0 && !quotaPacing()) {
        needWait(d);
        return BanStep::CreditWait;
    }
    const std::string line = std::move(bans_[0]);
    removeBan(0);
    sendLine(line, false, Origin::Ban, 0);
    burstAccounting(false);
    countLoadSend("[Bot](LoadMode):  Que Delayed");
    return BanStep::Sent;
}

void OutgoingQueue::needWait(int32_t ms) {
    ms = std::max(ms, 1);
    nextWait_ = nextWait_ ? std::min(*nextWait_, ms) : ms;
}

// TimerQ runs for the shortest wait found, ticks while lines wait for something else, and rests while
// both queues are empty.
void OutgoingQueue::settleTimer() {
    if (draining_ || stopped_) return;
    if (const auto wait = std::exchange(nextWait_, std::nullopt)) {
        TimerQ_->setEnabled(false);
        TimerQ_->setInterval(static_cast<uint32_t>(*wait));
        TimerQ_->setEnabled(true);
        return;
    }
    const bool idle = bans_[0].empty() && std::all_of(queue_.begin(), queue_.end(),
                                                      [](const QueueSlot& s) { return s.priority == 0; });
    if (idle) {
        TimerQ_->setEnabled(false);
        return;
    }
    // A running timer already brings the next drain: a credit wait, or the random delay of the first ban
    // in load mode, which a purge or a silent ban must not cut short.
    if (TimerQ_->enabled()) return;
    TimerQ_->setInterval(kIdleTickMs);
    TimerQ_->setEnabled(true);
}

// --- bans ---

void OutgoingQueue::QueueBan(std::string_view line, bool start) {
    const std::string ban(line.substr(0, kBanLength));
    if (withoutTrailingBlanks(ban).empty()) return;
    const std::string target = secondWordLower(ban);
    size_t free = 0;
    for (; free < kBanQueueSize && !bans_[free].empty(); ++free)
        if (bans_[free] == ban || secondWordLower(bans_[free]) == target) return;  // already queued
    if (free == kBanQueueSize) {
        QueueLine(ban, 4);
        return;
    }
    bans_[free] = ban;
    if (!start) {
        settleTimer();
        return;
    }
    if (bans_[1].empty() && loadMode_ && !quotaPacing()) {
        const uint32_t delay = d_.random ? std::min(d_.random(kRandomDelayMax), kRandomDelayMax) : 0;
        d_.console.AddChat("Random Delay:" + std::to_string(delay), White);
        // A wait of 0 sends at once; the timer never gets an interval of 0.
        if (delay > 0) {
            TimerQ_->setEnabled(false);
            TimerQ_->setInterval(delay);
            TimerQ_->setEnabled(true);
            return;
        }
    }
    SendNextBan();
}

void OutgoingQueue::SmartBanPurge(std::string_view name) {
    if (name.empty()) return;
    const std::string lower = toLower(name);
    std::vector<std::string> keys{"/ban " + lower};
    if (isDiablo(d_.connection.product())) keys.push_back("/ban *" + lower);
    // The whole name: "bob" must not take the ban of "bobby" with it.
    const auto bansTheName = [&](std::string_view text) {
        const std::string t = toLower(text);
        for (const std::string& key : keys) {
            if (t.compare(0, key.size(), key) != 0) continue;
            if (t.size() == key.size() || t[key.size()] == ' ' || t[key.size()] == '@') return true;
        }
        return false;
    };
    for (size_t i = 0; i < kBanSlots;) {
        if (!bans_[i].empty() && bansTheName(bans_[i]))
            removeBan(i);
        else
            ++i;
    }
    for (size_t i = 0; i < kSlots;) {
        if (queue_[i].priority != 0 && bansTheName(queue_[i].text))
            removeSlot(i);
        else
            ++i;
    }
    settleTimer();
}

void OutgoingQueue::ClearQueues() {
    clearLineQueue();
    for (std::string& b : bans_) b.clear();
    settleTimer();
}

void OutgoingQueue::dropQueuedLines() {
    clearLineQueue();
    settleTimer();
}

// --- load mode ---

void OutgoingQueue::ApplyLoadMode(bool on) {
    if (on) {
        loadMode_ = true;
        d_.scripts.setScriptingOn(false);
        d_.console.AddChat(
            "[Bot] Loadmode enabled (" + std::to_string(d_.settings.LoadUpper) + " users in channel)",
            Yellow);
        return;
    }
    loadMode_ = false;
    QueueLine("Loadmode disabled (" + std::to_string(d_.settings.LoadLower) + " users in channel)", 1);
    if (parseBoolean(d_.ini.ReadIniValue("Options", "VBScripting", kSettingsFile)).value_or(false)) {
        d_.scripts.setScriptingOn(true);
        d_.console.AddChat("[Bot] VBScripting re-enabled.", Yellow);
    }
}

// --- the send ---

void OutgoingQueue::SendLine(std::string_view text, bool echo) { sendLine(text, echo, Origin::Direct, 0); }

void OutgoingQueue::sendLine(std::string_view text, bool echo, Origin origin, int16_t priority) {
    const std::string_view out = withoutTrailingBlanks(text);
    if (out.empty() || !d_.chat.ChatReady) return;
    // Noted before the send: the server's answer may come back while it runs.
    limiter_.record(d_.clock.tickCount(), out.size());
    const bool resend = out == lastRequeued_;
    if (!resend) lastRequeued_.clear();
    lastSent_ = LastSent{std::string(out), priority, origin, !resend};
    d_.connection.Send(out);
    if (echo && out.front() != '/')
        d_.console.AddChat({{"<", Green},
                            {d_.chat.BotName, Cyan},
                            {">", Green},
                            {hideSecrets(out, d_.settings, d_.config), White}});
}

// --- the server's quota ---

QuotaSettings OutgoingQueue::quota() const {
    QuotaSettings q{d_.config.quotalines, d_.config.quotaseconds, d_.config.quotawrap,
                    d_.config.quotamaxline};
    // Pacing by the quota needs one even before the server has named it.
    if (quotaFound_ || quotaPacing()) {
        if (q.lines <= 0) q.lines = kFoundQuota.lines;
        if (q.seconds <= 0) q.seconds = kFoundQuota.seconds;
        if (q.wrap <= 0) q.wrap = kFoundQuota.wrap;
        if (q.maxLine <= 0) q.maxLine = kFoundQuota.maxLine;
    }
    return q;
}

int32_t OutgoingQueue::quotaWait(size_t length) const {
    return limiter_.wait(d_.clock.tickCount(), length, quota());
}

bool OutgoingQueue::quotaPacing() const {
    return d_.config.pacing == Pacing::Quota || (d_.config.pacing == Pacing::Auto && openFamily_);
}

bool OutgoingQueue::noticeServer(std::string_view text) {
    if (openFamily_ || !showsOpenFamily(text)) return false;
    openFamily_ = true;
    if (d_.config.pacing != Pacing::Auto) return false;
    const QuotaSettings q = quota();
    d_.console.AddChat("[Bot] The server keeps its own line limit: lines go out at its pace (" +
                           std::to_string(q.lines) + " units in " + std::to_string(q.seconds) + " seconds, " +
                           std::to_string(q.wrap) + " characters a unit, lines up to " +
                           std::to_string(q.maxLine) + " characters).",
                       Yellow);
    return true;
}

void OutgoingQueue::onServerInfo(std::string_view text) {
    // Lines held by the credit may go now.
    if (noticeServer(text)) DrainQueue();
}

void OutgoingQueue::onServerError(std::string_view text) {
    const bool switched = noticeServer(text);
    if (!isQuotaError(text)) {
        if (switched) DrainQueue();
        return;
    }
    if (!quotaFound_) {
        const bool wasOn = quota().on();
        quotaFound_ = true;
        if (!wasOn) {
            const QuotaSettings q = quota();
            d_.console.AddChat("[Bot] The server limits how fast lines may come: quota limiter on (" +
                                   std::to_string(q.lines) + " units in " + std::to_string(q.seconds) +
                                   " seconds, " + std::to_string(q.wrap) +
                                   " characters a unit, lines up to " + std::to_string(q.maxLine) +
                                   " characters).",
                               Yellow);
        }
    }
    requeueDropped();
    DrainQueue();
}

// The most recent line sent is the one the server dropped; it goes back to the head of the queue it came
// from, once.
void OutgoingQueue::requeueDropped() {
    if (!lastSent_ || !lastSent_->mayRequeue) return;
    const QuotaSettings q = quota();
    // A talk line or whisper that is too long goes back too: the drain splits it.
    const size_t first = lastSent_->origin == Origin::Line
                             ? splitForQuota(lastSent_->text, q.longestPiece()).front().size()
                             : lastSent_->text.size();
    if (q.on() && QuotaLimiter::units(first, q.wrap) >= q.lines) return;  // can never pass
    lastSent_->mayRequeue = false;
    lastRequeued_ = lastSent_->text;
    if (lastSent_->origin == Origin::Line) {
        insertAt(0, lastSent_->text, lastSent_->priority);
        return;
    }
    // Direct sends are the protection bans; they wait with the queued ones.
    pushBanFront(lastSent_->text);
}

void OutgoingQueue::pushBanFront(std::string line) {
    if (!bans_[kBanQueueSize - 1].empty()) (void)insertLine(bans_[kBanQueueSize - 1], 4);
    for (size_t k = kBanQueueSize - 1; k > 0; --k) bans_[k] = std::move(bans_[k - 1]);
    bans_[0] = std::move(line);
}

bool OutgoingQueue::SendBanNow(std::string_view line) {
    const std::string_view out = withoutTrailingBlanks(line);
    if (out.empty()) return false;
    if (quotaWait(out.size()) > 0) {
        pushBanFront(std::string(out.substr(0, kBanLength)));
        DrainQueue();  // arms the timer for the quota's wait
        return false;
    }
    sendLine(out, false, Origin::Direct, 0);
    return true;
}

bool OutgoingQueue::onDiablo() const { return isDiablo(d_.connection.product()); }

void OutgoingQueue::stop() {
    stopped_ = true;
    TimerQ_->setEnabled(false);
}

}  // namespace quarvel
