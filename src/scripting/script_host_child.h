// The script-host process: the JavaScript engine under operating-system limits, serving the bot over the
// socket it was started with. The bot starts it as
//   quarvel-script-host --socket FD --time-limit-ms MS --memory-mb MB
#pragma once

namespace quarvel {

// The process's whole life; returns its exit code.
int runScriptHostChild(int argc, char** argv);

// Exit codes the bot tells apart.
constexpr int kScriptHostOutOfMemory = 3;
constexpr int kScriptHostBadStart = 4;

}  // namespace quarvel
