// MiniSlider: values from click and drag positions, Ctrl+click default, callback only.
#include "ControlsFixture.h"
#include "MiniSlider.h"

using namespace VSTGUI;
using brakmor::test::ControlsTest;

namespace {

// Sliders 90 x 10 at (100, 516) with a 6-pixel handle, default 0.5 and a callback that records
// every reported value.
class MiniSliders : public ControlsTest {
protected:
    // 90 wide at left 100: a travel of 84 pixels for the handle's left edge.
    MiniSlider* addSlider(float value = 0.f)
    {
        auto* s = add(new MiniSlider(CRect(100, 516, 190, 526), &owner, 5));
        s->setValue(value);
        s->setDefaultValue(0.5f);
        s->setCallback([this](MiniSlider* slider) { reports.push_back(slider->getValue()); });
        return s;
    }
    std::vector<float> reports;
};

// A click centres the 6-pixel handle on the pointer, so left = x - 3, truncated and pinned to
// 100..184. Thus 150.9 gives 147 and 189 gives 186, pinned to 184. The reported value is (left -
// 100) / 84.
TEST_F(MiniSliders, ClickCentresTheHandleOnThePointer)
{
    struct Case {
        double x;
        double left;
    };
    const std::vector<Case> cases{{150, 147}, {150.9, 147}, {103, 100}, {100, 100}, {180, 177}, {187, 184}, {189, 184}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        reports.clear();
        auto* s = addSlider(0.5f); // handle at 142..148, clear of every case
        window->click(CPoint(c.x, 521));
        EXPECT_EQ(s->getHandleRect().left, c.left);
        EXPECT_EQ(s->getHandleRect().getWidth(), 6);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FLOAT_EQ(reports[0], float((c.left - 100) / 84.0));
        // Each case starts from a new slider at the same place.
        frame->removeView(s);
    }
}

// A press at 103 lands on the handle (100..106), so it neither moves it nor reports. The 10-pixel
// move keeps the 3-pixel grab offset, giving left 110 and value 10/84.
TEST_F(MiniSliders, ClickOnTheHandleDoesNotJump)
{
    auto* s = addSlider(0.f);
    CPoint p(103, 521);
    window->mouseDown(p);
    EXPECT_TRUE(reports.empty());
    window->mouseMoved(CPoint(113, 521), kLButton);
    EXPECT_EQ(s->getHandleRect().left, 110);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports[0], 10.f / 84.f);
    window->mouseUp(CPoint(113, 521));
    EXPECT_EQ(reports.size(), 1u); // nothing at the release
}

// The handle pins at 184 and 100. Once it has been pinned, the test expects the left edge at the
// pointer's x (170, then 130), without the 3-pixel grab offset.
TEST_F(MiniSliders, DragPinsAtTheEndsAndFollowsThePointerBack)
{
    auto* s = addSlider(0.f);
    window->mouseDown(CPoint(103, 521));
    window->mouseMoved(CPoint(300, 521), kLButton);
    EXPECT_EQ(s->getHandleRect().left, 184);
    EXPECT_EQ(reports.back(), 1.0f);
    window->mouseMoved(CPoint(170, 521), kLButton);
    EXPECT_EQ(s->getHandleRect().left, 170);
    window->mouseMoved(CPoint(20, 521), kLButton);
    EXPECT_EQ(s->getHandleRect().left, 100);
    EXPECT_EQ(reports.back(), 0.0f);
    window->mouseMoved(CPoint(130, 521), kLButton);
    EXPECT_EQ(s->getHandleRect().left, 130);
    window->mouseUp(CPoint(130, 521));
}

// Ctrl+click reports the 0.5 default, which puts the left edge at 100 + 0.5 x 84 = 142. It only
// marks the slider dirty, so the invalid rect stays empty until an idle. Presses with the right
// button do nothing. Ctrl+Shift centres the handle as a plain click does: 170 - 3 = 167.
TEST_F(MiniSliders, CtrlClickSetsTheDefaultAndOtherPressesDoNothing)
{
    auto* s = addSlider(0.2f);
    frame->idle();
    window->render();
    window->click(CPoint(170, 521), kLButton | kControl);
    EXPECT_EQ(s->getValue(), 0.5f);
    EXPECT_EQ(s->getHandleRect().left, 142);
    EXPECT_EQ(reports, std::vector<float>{0.5f});
    EXPECT_TRUE(s->isDirty()); // redrawn at the next idle
    EXPECT_TRUE(window->getInvalidRect().isEmpty());

    reports.clear();
    window->click(CPoint(170, 521), kRButton);
    window->click(CPoint(170, 521), kLButton | kRButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(s->getValue(), 0.5f);

    // Ctrl+Shift is no Ctrl click: the handle jumps to the pointer.
    window->click(CPoint(170, 521), kLButton | kControl | kShift);
    EXPECT_EQ(s->getHandleRect().left, 167);
}

// The press at 150 jumps and reports once, and the three moves report three times, making four.
// Nothing reaches owner.values or the edit log.
TEST_F(MiniSliders, ReportsOnlyThroughItsCallback)
{
    auto* s = addSlider(0.f);
    window->drag(CPoint(150, 521), CPoint(160, 521), 3);
    EXPECT_EQ(reports.size(), 4u);
    EXPECT_TRUE(owner.values.empty());
    EXPECT_TRUE(owner.edits().empty());
    // No listener: no callback.
    s->setListener(nullptr);
    window->click(CPoint(110, 521));
    EXPECT_EQ(reports.size(), 4u);
}

// The idle and render first clear any dirty state, so the last check shows that setting an equal
// value does not mark the slider dirty.
TEST_F(MiniSliders, SetValueMovesTheHandleWithoutReporting)
{
    auto* s = addSlider(0.f);
    s->setValue(1.f);
    EXPECT_EQ(s->getHandleRect().left, 184);
    s->setValue(0.5f);
    EXPECT_EQ(s->getHandleRect().left, 142);
    s->setValue(0.f);
    EXPECT_EQ(s->getHandleRect().left, 100);
    EXPECT_TRUE(reports.empty());
    frame->idle();
    window->render();
    s->setValue(0.f); // the same value: not even a redraw
    EXPECT_FALSE(s->isDirty());
}

} // namespace
