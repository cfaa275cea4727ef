#pragma once
// An open headless frame with an editor that writes down, in one log, what the controls tell it
// and the edit gestures that reach the host through the frame.
#include "BrakmorEditor.h"
#include "CBitmap.h"
#include "CControl.h"
#include "CFrame.h"
#include "HeadlessFrame.h"
#include "VSTGUIEditorInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace controls_test {

using namespace VSTGUI;

struct RecordingEditor : BrakmorEditor, VSTGUIEditorInterface {
    void valueChanged(CControl* control) override;
    void beginEdit(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { log.push_back("end " + std::to_string(index)); }
    // "value <tag> <value>" with the value to four places.
    std::vector<std::string> log;
};

std::string valueEntry(int32_t tag, float value);
std::string callEntry(const char* name, int32_t id, float value);

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override { openFrame(CRect(0, 0, 910, 610)); }
    void TearDown() override;
    void openFrame(const CRect& size);
    // Adds the view to the frame and hands it over.
    template <typename View>
    View* add(View* view)
    {
        frame->addView(view);
        return view;
    }
    // Events logged since the last call.
    std::vector<std::string> takeLog();

    RecordingEditor editor;
    CFrame* frame = nullptr;
    HeadlessFrame* window = nullptr;
};

// A skin bitmap with its 1.5x and 2x variants, as the editor loads them; one reference.
CBitmap* loadSkinBitmap(const std::string& name);
// A bitmap of w x h pixels painted by the function (or left transparent); one reference.
CBitmap* makeBitmap(int w, int h, const std::function<void(cairo_t*)>& paint = {});
// Where test images go; made on first use.
std::string testOutputPath(const std::string& fileName);

} // namespace controls_test
