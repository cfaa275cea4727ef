#pragma once
// The controls on an open headless frame, with an editor that records what the controls send.
#include "BrakmorEditor.h"
#include "CBitmap.h"
#include "CControl.h"
#include "HeadlessFixture.h"

#include <string>
#include <vector>

namespace brakmor::test {

struct RecordingEditor : BrakmorEditor {
    void valueChanged(VSTGUI::CControl* control) override { values.emplace_back(control->getTag(), control->getValue()); }
    void sendMidiFromUI(int32_t status, int32_t note, int32_t velocity) override
    {
        midi.push_back({status, note, velocity});
    }
    std::string exportMidiForDrag() override
    {
        ++exports;
        return exportPath;
    }

    struct Midi {
        int32_t status, note, velocity;
        bool operator==(const Midi&) const = default;
    };
    std::vector<std::pair<int32_t, float>> values;
    std::vector<Midi> midi;
    std::string exportPath = "/tmp/Acid Line.mid";
    int exports = 0;
};

// A skin bitmap with its 1.5x and 2x variants, as the editor loads them.
VSTGUI::CBitmap* loadSkinBitmap(const std::string& name);

class ControlsTest : public HeadlessTest {
protected:
    // Adds a view to the frame; the frame owns it.
    template <typename View>
    View* add(View* view)
    {
        frame->addView(view);
        return view;
    }

    RecordingEditor owner;
};

} // namespace brakmor::test
