// The script-host process the bot starts for its scripts.
#include "scripting/script_host_child.h"

int main(int argc, char** argv) { return quarvel::runScriptHostChild(argc, argv); }
