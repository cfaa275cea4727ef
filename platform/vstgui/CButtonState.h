/*
 * Packs the button, modifier and double-click flags of one event into a single int32_t, so masks
 * and bitwise operators test them directly and the value converts back to a plain integer.
 */
#pragma once
// Mouse buttons, modifier keys and the double-click bit of one mouse event.
#include <cstdint>

namespace VSTGUI {

// Each constant is one bit, so any set of them can be OR-ed into one state; bit 0 and bits 7 to 9
// are not used.
enum CButton : int32_t {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kDoubleClick = 1 << 10,
};

class CButtonState {
public:
    constexpr CButtonState(int32_t s = 0) : state(s) {}

    // The three masks split a state into its buttons and its modifiers; the double-click bit
    // belongs to neither.
    static constexpr int32_t kButtonMask = kLButton | kMButton | kRButton;
    static constexpr int32_t kModifierMask = kShift | kControl | kAlt;

    constexpr int32_t getButtonState() const { return state & kButtonMask; }
    constexpr int32_t getModifierState() const { return state & kModifierMask; }
    // Exactly the one button, whatever the modifiers.
    constexpr bool isLeftButton() const { return getButtonState() == kLButton; }
    constexpr bool isRightButton() const { return getButtonState() == kRButton; }
    constexpr bool isDoubleClick() const { return (state & kDoubleClick) != 0; }

    // The implicit conversion lets a state be passed or compared wherever a raw int32_t is
    // expected.
    constexpr operator int32_t() const { return state; }
    constexpr int32_t operator&(int32_t m) const { return state & m; }
    constexpr int32_t operator|(int32_t m) const { return state | m; }

private:
    int32_t state;
};

} // namespace VSTGUI
