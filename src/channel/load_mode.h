// The roster switches the outgoing queue's load mode by the number of users present.
#pragma once

namespace quarvel {

class LoadModeSwitch {
  public:
    virtual ~LoadModeSwitch() = default;
    [[nodiscard]] virtual bool LoadMode() const = 0;
    virtual void ApplyLoadMode(bool on) = 0;
};

}  // namespace quarvel
