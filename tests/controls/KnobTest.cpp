// The film-strip knob on the headless frame: drags, fine drags, resets, the wheel, what reaches
// the editor and the host, and the strip geometry.
#include "ControlsFixture.h"
#include "Knob.h"

#include <cmath>

using namespace brakmor::test;

namespace {

constexpr int32_t kTag = 7;
const CRect kKnobRect(100, 100, 164, 164);

// Each test gets a knob on the skin's strip with default 0.25 and value 0. The knob holds a strip
// reference of its own (see the reference count in FramesFollowTheStripGeometry), so forgetting
// the loader's reference here leaves the knob as the only owner.
class KnobTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        CBitmap* strip = loadSkinBitmap("knob_blue.png");
        knob = add(new Knob(kKnobRect, &owner, kTag, strip));
        strip->forget();
        knob->setDefaultValue(0.25f);
        knob->setValue(0.f);
    }
    Knob* knob = nullptr;
};

// One row of the drag table: the value set before the drag, the vertical travel, the modifier
// buttons, and the expected position on the 0..100 scale, whose value is position / 100.
struct DragCase {
    const char* name;
    float start;
    double dy; // downward pixels; negative drags up
    int32_t modifiers;
    double position;
};

// Lets gtest print a failing case by its name alone instead of dumping the struct's bytes.
void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnobDrags : public KnobTest, public ::testing::WithParamInterface<DragCase> {};

// Worked from the table: 128 pixels is the full scale and Shift alone divides by eight. So 128 px
// up from 0 gives 100, or 12.5 with Shift, and 64 px down from 1 gives 100 - 50 = 50; results past
// either end pin at 0 or 100.
TEST_P(KnobDrags, PositionFollowsTheDrag)
{
    const DragCase& c = GetParam();
    knob->setValue(c.start);
    CPoint from(132, 132);
    // Several moves, as a real drag gives; the sum is what counts.
    window->drag(from, CPoint(132, 132 + c.dy), 8, kLButton | c.modifiers);
    EXPECT_NEAR(knob->getPosition(), c.position, 1e-9) << c.name;
    EXPECT_FLOAT_EQ(knob->getValue(), float(c.position / 100)) << c.name;
}

// Tests are named by their index because the case names contain spaces, which gtest test names
// cannot hold.
INSTANTIATE_TEST_SUITE_P(Table, KnobDrags,
                         ::testing::Values(DragCase{"full scale up in 128 px", 0.f, -128, 0, 100},
                                           DragCase{"Shift is eight times finer", 0.f, -128, kShift, 12.5},
                                           DragCase{"Ctrl+Shift is no fine drag", 0.f, -128, kShift | kControl, 100},
                                           DragCase{"down from the top", 1.f, 64, 0, 50},
                                           DragCase{"pinned at the bottom", 0.f, 200, 0, 0},
                                           DragCase{"pinned at the top", 0.5f, -300, 0, 100},
                                           DragCase{"Alt+Shift drags at normal speed", 0.f, -32, kShift | kAlt, 25}),
                         [](const ::testing::TestParamInfo<DragCase>& p) { return std::to_string(p.index); });

TEST_F(KnobTest, ADragIsOneEditAndAPinnedDragReportsOnce)
{
    knob->setValue(1.f);
    // Clears what SetUp and setValue logged, so only the gesture's own entries are compared.
    takeLog();
    // Up from the top: every move computes 100 again, but only the first change after setValue
    // is reported.
    window->drag(CPoint(132, 140), CPoint(132, 100), 4);
    // Every move computes 100 at the top, yet the value appears once, between the begin and end of
    // the one gesture.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 7", valueEntry(kTag, 1.f), "end 7"}));
    EXPECT_EQ(knob->getFrameIndex(), knob->getLastFrame());

    // The same again without a setValue in between reports nothing.
    window->drag(CPoint(132, 140), CPoint(132, 100), 4);
    // With no setValue since the last report, the unchanged value is not reported again; only the
    // gesture brackets remain.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 7", "end 7"}));
}

// Ctrl alone or a double-click of either button resets to the 0.25 default; adding Shift to Ctrl
// cancels the reset. Every press, even one that changes nothing, still logs begin and end.
TEST_F(KnobTest, ResetGesturesRestoreTheDefault)
{
    struct {
        const char* name;
        int32_t buttons;
        bool resets;
    } cases[] = {
        {"Ctrl+click", kLButton | kControl, true},
        {"Ctrl+Shift+click", kLButton | kControl | kShift, false},
        {"plain click", kLButton, false},
        {"right double-click", kRButton | kDoubleClick, true},
        {"left double-click", kLButton | kDoubleClick, true},
        {"right click", kRButton, false},
    };
    for (const auto& c : cases) {
        knob->setValue(0.8f);
        takeLog();
        window->mouseDown(CPoint(132, 132), c.buttons);
        window->mouseUp(CPoint(132, 132), c.buttons);
        std::vector<std::string> expected{"begin 7"};
        if (c.resets)
            expected.push_back(valueEntry(kTag, 0.25f));
        expected.push_back("end 7");
        EXPECT_EQ(takeLog(), expected) << c.name;
        EXPECT_NEAR(knob->getPosition(), c.resets ? 25.0 : 80.0, 1e-4) << c.name;
    }
}

// Each move is 8 pixels, which is 8/128 = 0.0625 of the range: 0.5 becomes 0.5625, 0.625 and
// 0.6875, whatever the right button does meanwhile.
TEST_F(KnobTest, ARightClickDuringADragLeavesTheGestureWhole)
{
    knob->setValue(0.5f);
    takeLog();
    window->mouseDown(CPoint(132, 132), kLButton);
    window->mouseMoved(CPoint(132, 124), kLButton);
    window->mouseDown(CPoint(132, 124), kRButton);
    window->mouseMoved(CPoint(132, 116), kLButton | kRButton);
    window->mouseUp(CPoint(132, 116), kRButton);
    window->mouseMoved(CPoint(132, 108), kLButton);
    window->mouseUp(CPoint(132, 108), kLButton);
    // The drag went on through the right click: 24 pixels up in three moves.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 7", valueEntry(kTag, 0.5625f), valueEntry(kTag, 0.625f),
                                                   valueEntry(kTag, 0.6875f), "end 7"}));

    // Later drags are gestures of their own.
    window->drag(CPoint(132, 132), CPoint(132, 140), 2);
    // From 0.6875, two moves of 4 pixels down take 0.03125 each, giving 0.65625 and then 0.625.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"begin 7", valueEntry(kTag, 0.65625f), valueEntry(kTag, 0.625f), "end 7"}));
}

// A Ctrl+click reset to 0.25 while already at 0.25 is still reported once after setValue; the
// repeat reports nothing.
TEST_F(KnobTest, TheFirstChangeAfterSetValueIsReportedEvenWhenEqual)
{
    knob->setValue(0.25f);
    takeLog();
    window->click(CPoint(132, 132), kLButton | kControl);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 7", valueEntry(kTag, 0.25f), "end 7"}));
    window->click(CPoint(132, 132), kLButton | kControl);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"begin 7", "end 7"}));
}

// Each wheel event moves one position in the direction of its sign, whatever its size: +1, +1, -1,
// +1 takes 50 to 52. Four gestures of three entries make 12, and log[7] is the third event's
// value, 0.51.
TEST_F(KnobTest, EachWheelNotchIsOnePositionInAGestureOfItsOwn)
{
    knob->setValue(0.5f);
    takeLog();
    for (float distance : {0.1f, 3.f, -0.5f, 1.f})
        EXPECT_TRUE(window->wheel(CPoint(132, 132), distance));
    EXPECT_NEAR(knob->getPosition(), 52, 1e-9);
    auto log = takeLog();
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log[0], "begin 7");
    EXPECT_EQ(log[1], valueEntry(kTag, 0.51f));
    EXPECT_EQ(log[2], "end 7");
    EXPECT_EQ(log[7], valueEntry(kTag, 0.51f));

    // A horizontal wheel event at the top leaves the position at 100 and the last frame shown.
    knob->setValue(1.f);
    window->wheel(CPoint(132, 132), 1.f, 0, kMouseWheelAxisX);
    EXPECT_EQ(knob->getPosition(), 100);
    EXPECT_EQ(knob->getFrameIndex(), knob->getLastFrame());
}

// Values outside 0..1 and NaN are ignored, and the render clears the invalid rect so a repeated
// 0.3 can be seen not to invalidate. Each bad default reads back as 0.5, not the 0.25 set in
// SetUp.
TEST_F(KnobTest, SetValueIgnoresOutOfRangeAndTheValueShownAndNeverReports)
{
    knob->setValue(0.3f);
    window->render();
    takeLog();
    for (float x : {1.5f, -0.1f, std::nanf(""), 0.3f}) {
        knob->setValue(x);
        EXPECT_NEAR(knob->getPosition(), 30, 1e-4) << x;
        EXPECT_TRUE(window->getInvalidRect().isEmpty()) << x;
    }
    knob->setValue(0.7f);
    EXPECT_NEAR(knob->getPosition(), 70, 1e-4);
    EXPECT_FALSE(window->getInvalidRect().isEmpty());
    EXPECT_TRUE(takeLog().empty());

    for (float d : {-1.f, 2.f, std::nanf("")}) {
        knob->setDefaultValue(d);
        EXPECT_EQ(knob->getDefaultValue(), 0.5f) << d;
    }
}

// A strip 40 wide and 4040 high holds 101 frames of 40, so the last frame is 100. The frame index
// is value times last frame, truncated: 0.999 gives 99.9, which becomes 99.
TEST_F(KnobTest, FramesFollowTheStripGeometry)
{
    CBitmap* strip = makeBitmap(40, 4040);
    Knob* k = add(new Knob(CRect(0, 0, 40, 40), &owner, 1, strip));
    EXPECT_EQ(k->getFrameSize(), 40);
    EXPECT_EQ(k->getLastFrame(), 100);
    const struct {
        float value;
        int32_t frame;
    } cases[] = {{0.5f, 50}, {0.999f, 99}, {1.f, 100}, {0.f, 0}};
    for (const auto& c : cases) {
        k->setValue(c.value);
        EXPECT_EQ(k->getFrameIndex(), c.frame) << c.value;
    }
    // Two references, the test's and the knob's; setFilmStrip(nullptr) releases the knob's.
    EXPECT_EQ(strip->getNbReference(), 2);
    k->setFilmStrip(nullptr);
    EXPECT_EQ(strip->getNbReference(), 1);
    strip->forget();

    // The skin's strips: 70 frames of 64; a new strip's geometry is taken on.
    EXPECT_EQ(knob->getFrameSize(), 64);
    // 70 frames give a last frame of 69; the 32 x 352 strip holds 11 frames, so its last is 10.
    EXPECT_EQ(knob->getLastFrame(), 69);
    CBitmap* small = makeBitmap(32, 32 * 11);
    knob->setFilmStrip(small);
    small->forget();
    EXPECT_EQ(knob->getFrameSize(), 32);
    EXPECT_EQ(knob->getLastFrame(), 10);
}

// Without a strip the knob still drags: 32 pixels up is 32/128 = 25. Its centre pixel shows the
// black background.
TEST_F(KnobTest, AKnobWithoutStripDrawsNothingButStillReports)
{
    frame->setBackgroundColor(kBlackCColor);
    Knob* bare = add(new Knob(CRect(300, 300, 364, 364), &owner, 3, nullptr));
    window->drag(CPoint(332, 332), CPoint(332, 300));
    EXPECT_NEAR(bare->getPosition(), 25, 1e-9);
    EXPECT_EQ(window->getPixel(332, 332), kBlackCColor);
}

} // namespace
