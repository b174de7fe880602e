#include "scripting/script_objects.h"

namespace quarvel {

ScriptObjects::ScriptObjects(const Deps& d)
    : ssc_({d.scripts.classData(), d.console, d.queue, d.parser, d.users, d.userTable, d.lists, d.roster,
            d.chat, d.config, d.clock, d.engine}),
      botVars_({d.settings, d.config, d.folder, d.loadMode, d.connection}),
      timer_(d.timers, [&host = d.scripts.host()] { host.RaiseScriptEvent("scTimer_Timer", {}); }),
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

void ScriptObjects::stop() {
    timer_.stop();
    inet_.cancelAll();
}

}  // namespace quarvel
