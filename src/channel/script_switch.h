// The run-time scripting switch: load mode pauses scripts without unloading them.
#pragma once

namespace quarvel {

class ScriptSwitch {
  public:
    virtual ~ScriptSwitch() = default;
    virtual void setScriptingOn(bool on) = 0;
};

// Until the script host exists there is nothing to pause.
class NoScriptsYet : public ScriptSwitch {
  public:
    void setScriptingOn(bool) override {}
};

}  // namespace quarvel
