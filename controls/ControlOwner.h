#pragma once
// What the keyboard, the pop-up menu and the pattern drag sources ask of the view that owns
// them, beyond a listener and bound callbacks; the editor is that view. A control without an
// owner asks nothing.
#include <cstdint>
#include <string>

class Menu;

class ControlOwner {
public:
    virtual ~ControlOwner() = default;

    // A note played on the on-screen keyboard: 144 with its velocity, 128 with 0.
    virtual void sendMidiFromUI(int32_t status, int32_t note, int32_t velocity) = 0;
    // The row pressed in one of the owner's pop-up menus.
    virtual void onMenuItemSelected(Menu* menu, int32_t row) = 0;
    // A MIDI file of the current pattern to drag out of the window: its path, or empty.
    virtual std::string exportMidiForDrag() = 0;
};
