#pragma once
// One key of the keyboard: a character (UTF-32, 0 for keys without one), a virtual key for
// the keys that carry no character, and the modifiers held.
#include <cstdint>

namespace VSTGUI {

enum VirtualKey : uint8_t {
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_RETURN = 4,
    VKEY_ESCAPE = 10,
    VKEY_SPACE,
    VKEY_PAGEUP = 13,
    VKEY_PAGEDOWN,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_DELETE = 24,
};

enum KeyModifier : uint8_t { MODIFIER_SHIFT = 1 << 0, MODIFIER_ALTERNATE = 1 << 1, MODIFIER_CONTROL = 1 << 2 };

struct VstKeyCode {
    int32_t character = 0;
    uint8_t virt = 0;
    uint8_t modifier = 0;
};

} // namespace VSTGUI
