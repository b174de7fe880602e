/*
 * Builds the four script objects from the bot's parts, registers them with the scripts module and
 * drops pending downloads before each load. Timer ticks raise scTimer_Timer through the host, and
 * tick() counts the failed ones to slow the timer down.
 */
#include "scripting/script_objects.h"

#include "core/colors.h"
#include "scripting/script_texts.h"

namespace quarvel {

ScriptObjects::ScriptObjects(const Deps& d)
    : console_(d.console),
      ssc_({d.scripts.classData(), d.console, d.queue, d.parser, d.users, d.userTable, d.lists, d.roster,
            d.chat, d.config, d.clock, d.engine}),
      botVars_({d.settings, d.config, d.folder, d.loadMode, d.connection, d.chat}),
      timer_(d.timers, [this, &host = d.scripts.host()] { tick(host); }),
      inet_(
          d.http, [&host = d.scripts.host()] { return host.currentModule(); },
          [&host = d.scripts.host()](const std::string& module, const std::string& procedure,
                                     std::vector<ScriptValue> args) {
              host.runInModule(module, procedure, std::move(args));
          }) {
    d.scripts.addObject("ssc", ssc_, true);
    d.scripts.addObject("BotVars", botVars_, false);
    d.scripts.addObject("scTimer", timer_, false);
    d.scripts.addObject("scInet", inet_, false);
    d.scripts.beforeEachLoad([this] { inet_.cancelAll(); });
}

void ScriptObjects::tick(ScriptHost& host) {
    if (host.RaiseScriptEvent("scTimer_Timer", {})) {
        timerFailures_ = 0;
        return;
    }
    // One failure may be a passing one; from the second in a row on, each doubles the interval.
    if (++timerFailures_ < 2) return;
    // With interval 1000, the second failure in a row sets 2000 and writes the notice, and the
    // third sets 4000 with no notice; a success resets the count. A stopped timer returns 0, so no
    // notice is written.
    const uint32_t interval = timer_.slowDown();
    if (timerFailures_ == 2 && interval > 0)
        console_.AddChat(script_texts::timerSlowed(interval), colors::Orange);
}

void ScriptObjects::stop() {
    timer_.stop();
    inet_.cancelAll();
}

}  // namespace quarvel
