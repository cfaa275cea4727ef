#pragma once
// The controls on an open headless frame, with an owner that writes down what they tell it.
#include "CBitmap.h"
#include "CControl.h"
#include "ControlOwner.h"
#include "HeadlessFixture.h"
#include "IControlListener.h"
#include "VSTGUIEditorInterface.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;

namespace brakmor::test {

// Listener, owner and the frame's editor in one: every value, edit gesture and note goes into
// one log in the order it came; values, notes and menu choices are also kept as numbers.
struct RecordingOwner : IControlListener, ControlOwner, VSTGUIEditorInterface {
    void valueChanged(CControl* control) override;
    void beginEdit(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { log.push_back("end " + std::to_string(index)); }
    void sendMidiFromUI(int32_t status, int32_t note, int32_t velocity) override;
    // Hides the menu afterwards, as the editor does with every choice.
    void onMenuItemSelected(Menu* menu, int32_t row) override;
    std::string exportMidiForDrag() override
    {
        ++exports;
        return exportPath;
    }
    // The begin and end entries of the log.
    std::vector<std::string> edits() const;

    struct Midi {
        int32_t status, note, velocity;
        bool operator==(const Midi&) const = default;
    };
    std::vector<std::string> log;
    std::vector<std::pair<int32_t, float>> values;
    std::vector<Midi> midi;
    std::vector<std::pair<std::string, int32_t>> chosen; // menu name, row
    std::string exportPath = "/tmp/Acid Line.mid";
    int exports = 0;
};

// Log entries: "value <tag> <value>" and "<name> <id> <value>", values to four places.
std::string valueEntry(int32_t tag, float value);
std::string callEntry(const char* name, int32_t id, float value);

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { openFrame(CRect(0, 0, 910, 610)); }
    void TearDown() override;
    // Closes the frame open before, if any.
    void openFrame(const CRect& size);
    // Adds a view to the frame; the frame owns it.
    template <typename View>
    View* add(View* view)
    {
        frame->addView(view);
        return view;
    }
    // Log entries since the last call.
    std::vector<std::string> takeLog();

    RecordingOwner owner;
    CFrame* frame = nullptr;
    HeadlessFrame* window = nullptr;
};

// A skin bitmap with its 1.5x and 2x variants, as the editor loads them; one reference.
CBitmap* loadSkinBitmap(const std::string& name);
// A bitmap of w x h pixels painted by the function (or left transparent); one reference.
CBitmap* makeBitmap(int w, int h, const std::function<void(cairo_t*)>& paint = {});

} // namespace brakmor::test
