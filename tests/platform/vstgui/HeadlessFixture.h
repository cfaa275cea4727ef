#pragma once
// An open headless frame of the editor's size, and views that record what reaches them.
#include "CFrame.h"
#include "CViewContainer.h"
#include "HeadlessFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brakmor::test {

using namespace VSTGUI;

struct RecordedEditor : VSTGUIEditorInterface {
    void beginEdit(int32_t index) override { edits.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { edits.push_back("end " + std::to_string(index)); }
    std::vector<std::string> edits;
};

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 910, 610), &editor);
        ASSERT_TRUE(frame->open(nullptr));
        window = HeadlessFrame::of(frame);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (frame)
            frame->close();
    }

    RecordedEditor editor;
    CFrame* frame = nullptr;
    HeadlessFrame* window = nullptr;
};

// Where test images go; made on first use.
std::string testOutputPath(const std::string& fileName);

// A colour laid at alpha over an opaque one, as the frame composes it.
CColor blend(CColor under, CColor over, int alpha);
// "(r, g, b)", for failure messages.
std::string colourText(CColor c);

} // namespace brakmor::test
