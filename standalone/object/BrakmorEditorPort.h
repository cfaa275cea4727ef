#pragma once
// What the standalone program's plug-in object pushes into its editor. The editor binding
// implements it; every call comes on the window thread.
#include <cstdint>

#include "BrakmorSynth.h"

class BrakmorEditorPort {
public:
    virtual ~BrakmorEditorPort() = default;

    // A parameter changed (by the editor, the host or a MIDI controller).
    virtual void setParameter(int32_t index, float value) = 0;
    // False while the editor is closed.
    virtual bool onHiddenParamChanged(int32_t index, double value) = 0;
    virtual void showPattern(const PatternMessage& message) = 0;
    virtual void showKeyboardNotes(const MidiInEvent* events, int32_t count) = 0;
    virtual void setDistortionLabel(int32_t model) = 0;
    // The random-flag panel: the flags now, or a request to ask for them at the next idle.
    virtual void setRandomFlags(int32_t flags) = 0;
    virtual void refreshRandomFlags() = 0;
};
