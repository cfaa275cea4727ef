#pragma once
// The editor as the controls see it: the listener of every parameter control and the owner of the
// callback views. The editor itself fills this in; the operations controls call on it directly
// are virtual so a test can stand in a recording editor.
#include "IControlListener.h"

#include <cstdint>
#include <string>

class BrakmorEditor : public VSTGUI::IControlListener {
public:
    BrakmorEditor() = default;
    ~BrakmorEditor() override = default;
    BrakmorEditor(const BrakmorEditor&) = delete;
    BrakmorEditor& operator=(const BrakmorEditor&) = delete;

    void valueChanged(VSTGUI::CControl*) override {}

    // A note from the on-screen keyboard: status 144 with a velocity on a press, 128 with 0 on a
    // release.
    virtual void sendMidiFromUI(int32_t status, int32_t note, int32_t velocity) {}
    // Writes the current pattern as a MIDI file for dragging out of the window; its path, or
    // empty when none could be written.
    virtual std::string exportMidiForDrag() { return {}; }
};
