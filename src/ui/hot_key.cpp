/*
 * Maps Windows virtual-key codes to X keysyms and reads the X server's keymap, so HotKeyProbe can
 * tell whether Ctrl, Shift and a chosen key are held together. The probe opens one display
 * connection at construction, or none in a Wayland session, and closes it at destruction; without
 * a connection every query answers false.
 */
#include "ui/hot_key.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace quarvel::ui {
namespace {

// A session type of exactly "wayland" is enough to count as Wayland, and so is a non-empty
// WAYLAND_DISPLAY.
bool waylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

struct KeyRow {
    uint8_t virtualKey;
    KeySym sym;
};

// The keys a Windows keyboard names by code rather than by character.
constexpr KeyRow kOtherKeys[] = {
    {0x08, XK_BackSpace},   {0x09, XK_Tab},       {0x0D, XK_Return},       {0x13, XK_Pause},
    {0x1B, XK_Escape},      {0x20, XK_space},     {0x21, XK_Prior},        {0x22, XK_Next},
    {0x23, XK_End},         {0x24, XK_Home},      {0x25, XK_Left},         {0x26, XK_Up},
    {0x27, XK_Right},       {0x28, XK_Down},      {0x2D, XK_Insert},       {0x2E, XK_Delete},
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},    {0x6D, XK_KP_Subtract},  {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},   {0xBA, XK_semicolon}, {0xBB, XK_equal},        {0xBC, XK_comma},
    {0xBD, XK_minus},       {0xBE, XK_period},    {0xBF, XK_slash},        {0xC0, XK_grave},
    {0xDB, XK_bracketleft}, {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

// The keymap holds one bit per key code: code 38 is bit 6 of byte 4. Code 0 means no key carries
// the keysym, so it counts as up.
bool keyDown(Display* display, const char keys[32], KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool anyDown(Display* display, const char keys[32], std::initializer_list<KeySym> syms) {
    for (KeySym s : syms)
        if (keyDown(display, keys, s)) return true;
    return false;
}

}  // namespace

// Example: 'C' (67) gives XK_a + 2, which is lower-case c, and 0x72 gives XK_F1 + 2, which is F3.
// A code in none of the ranges and absent from kOtherKeys gives 0.
unsigned long keySymForVirtualKey(uint8_t vk) {
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    for (const KeyRow& row : kOtherKeys)
        if (row.virtualKey == vk) return row.sym;
    return 0;
}

HotKeyProbe::HotKeyProbe() {
    if (waylandSession()) return;
    display_ = XOpenDisplay(nullptr);
}

HotKeyProbe::~HotKeyProbe() {
    if (display_) XCloseDisplay(display_);
}

bool HotKeyProbe::hotKeyDown(uint8_t virtualKey) const {
    if (!display_) return false;
    const KeySym sym = keySymForVirtualKey(virtualKey);
    if (sym == 0) return false;
    char keys[32] = {};
    // One snapshot serves all three tests, and either Control key and either Shift key count.
    XQueryKeymap(display_, keys);
    return anyDown(display_, keys, {XK_Control_L, XK_Control_R}) &&
           anyDown(display_, keys, {XK_Shift_L, XK_Shift_R}) && keyDown(display_, keys, sym);
}

}  // namespace quarvel::ui
