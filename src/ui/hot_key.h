// Whether the hide hot key (Ctrl+Shift+key) is held down right now, read from the X server's keyboard
// state so it works while another program has the focus.
#pragma once

#include <cstdint>

struct _XDisplay;

namespace quarvel::ui {

class HotKeyProbe {
  public:
    // Opens its own X connection; without an X server, or in a Wayland session (where XWayland only sees
    // keys while one of its windows has the focus), the probe is unavailable.
    HotKeyProbe();
    ~HotKeyProbe();
    HotKeyProbe(const HotKeyProbe&) = delete;
    HotKeyProbe& operator=(const HotKeyProbe&) = delete;

    [[nodiscard]] bool available() const { return display_ != nullptr; }
    // `virtualKey` is a Windows virtual-key code: 48-57 digits, 65-90 letters, plus the keys of
    // keySymForVirtualKey. False when unavailable or the key has no equivalent.
    [[nodiscard]] bool hotKeyDown(uint8_t virtualKey) const;

  private:
    _XDisplay* display_ = nullptr;
};

// The X keysym of the unshifted key for a virtual-key code, 0 when there is none. Shift changes the
// symbol on many layouts, so letters map to the lower-case and digits to the number-row symbol.
[[nodiscard]] unsigned long keySymForVirtualKey(uint8_t virtualKey);

}  // namespace quarvel::ui
