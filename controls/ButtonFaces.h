#pragma once
// The faces of a bitmap button: off, held down, and on (a toggle's on state; the held-down
// face stands in when there is none), and the one shown now.
#include "BitmapRef.h"

struct ButtonFaces {
    BitmapRef off;
    BitmapRef pressed;
    BitmapRef on;
    VSTGUI::CBitmap* current = nullptr;

    void setOff(VSTGUI::CBitmap* bitmap)
    {
        off.reset(bitmap);
        current = off;
    }
    VSTGUI::CBitmap* onOrPressed() const { return on ? on.get() : pressed.get(); }
    void showToggle(bool isOn) { current = isOn ? onOrPressed() : off.get(); }
};
