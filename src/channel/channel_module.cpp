/*
 * Builds the channel parts in member order, so the roster receives the queue and view already
 * built. A 30-second idle tick drives the greeter until stop disables it.
 */
#include "channel/channel_module.h"

namespace quarvel {

ChannelModule::ChannelModule(const Deps& d)
    : queue_({d.chatConnection, d.chat, d.console, d.clock, d.timers, d.settings, d.config, d.ini,
              d.scriptSwitch, d.random}),
      view_(d.chat, d.rosterSink),
      roster_(d.settings, d.chat, d.console, queue_, view_),
      greeter_(d.settings, d.settingsFile, d.chat, state_, d.clock, queue_, d.ranks, d.versionText) {
    IdleTimer_ = d.timers.createTimer("IdleTimer", [this] { greeter_.IdleTick(); });
    // 30000 ms gives one greeter idle tick every 30 seconds.
    IdleTimer_->setInterval(30000);
    IdleTimer_->setEnabled(true);
}

ChannelModule::~ChannelModule() = default;

void ChannelModule::stop() {
    IdleTimer_->setEnabled(false);
    queue_.stop();
}

void ChannelModule::disconnected() {
    roster_.ClearArray();
    view_.clear();
    view_.setHeading("Quarvel");
}

}  // namespace quarvel
