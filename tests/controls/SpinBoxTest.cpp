// The spin box on the headless frame and its fake clock: stepping, the accelerating repeat,
// clamping, the value mapping both ways, the default and the disabled display.
#include "ControlsFixture.h"
#include "HeadlessClock.h"
#include "SpinBox.h"

using namespace brakmor::test;

namespace {

using Log = std::vector<std::string>;
// Every box in these tests carries this tag, so each gesture in the log reads "begin 27", its
// value entries, then "end 27".
constexpr int32_t kTag = 27;
const CRect kBoxRect(766, 30, 818, 54); // 24 high: the upper half is y < 42
// At y 34 the press is in the upper half and steps up; kDown at y 50 is in the lower half and
// steps down. Both sit at the box's horizontal middle.
const CPoint kUp(790, 34);
const CPoint kDown(790, 50);

class SpinBoxTest : public ControlsTest {
protected:
    // Sets the maximum before the minimum, then maps start into 0..1 as (start - lo) / (hi - lo):
    // for 1..64 starting at 16 that is 15/63. hi must differ from lo. The log is drained so that
    // each test sees only what its own events report.
    SpinBox* makeBox(int lo, int hi, int start, const CRect& r = kBoxRect)
    {
        auto* b = add(new SpinBox(r, &owner, kTag, 0));
        b->setMaxNumber(hi);
        b->setMinNumber(lo);
        b->setValue(float(start - lo) / float(hi - lo));
        takeLog();
        return b;
    }
    // Drains the log and counts the entries that begin with "value" (rfind at position 0 is a
    // prefix test), leaving out the begin and end entries.
    int valuesReported()
    {
        int n = 0;
        for (const auto& e : takeLog())
            n += e.rfind("value", 0) == 0;
        return n;
    }
};

TEST_F(SpinBoxTest, HeldButtonRepeatsAfterADelayAndSpeedsUp)
{
    SpinBox* b = makeBox(0, 999, 0);
    window->mouseDown(kUp);
    EXPECT_EQ(b->getNumber(), 1);
    // The press steps at once. The repeat starts 300 ms in and runs every 100 ms, so 2600 ms gives
    // 2 + 23 = 25. From 2.7 s it runs every 20 ms, so 2720 gives 27 and 2800 gives 31.
    const struct {
        uint64_t at; // ms after the press
        int32_t number;
    } timeline[] = {
        {199, 1}, {299, 1}, {300, 2}, {399, 2}, {400, 3}, {2600, 25}, {2700, 26}, {2719, 26}, {2720, 27}, {2800, 31},
    };
    uint64_t now = 0;
    for (const auto& t : timeline) {
        // The clock moves by the gap to each entry, so every time stays measured from the press.
        VSTGUI::HeadlessClock::advance(t.at - now);
        now = t.at;
        EXPECT_EQ(b->getNumber(), t.number) << t.at << " ms";
    }
    window->mouseUp(kUp);
    VSTGUI::HeadlessClock::advance(1000);
    EXPECT_EQ(b->getNumber(), 31);
    // The release stops the repeat: a further second changes nothing and no timer is left running.
    EXPECT_EQ(VSTGUI::HeadlessClock::runningTimers(), 0u);
    auto log = takeLog();
    EXPECT_EQ(log.front(), "begin 27");
    EXPECT_EQ(log.back(), "end 27");
    // There is one gesture only: thirty-one value entries, one per number from 1 to 31, between a
    // single begin and end.
    EXPECT_EQ(log.size(), 31u + 2u);
}

TEST_F(SpinBoxTest, AQuickClickStepsOnceAndLateTimersDoNothing)
{
    // In this 22-high box the click at y 580 falls in the lower half, so 16 steps down to 15 and
    // is reported as (15 - 1) / 63.
    SpinBox* b = makeBox(1, 64, 16, CRect(183, 564, 221, 586));
    window->click(CPoint(200, 580));
    EXPECT_EQ(b->getNumber(), 15);
    EXPECT_EQ(takeLog(), (Log{"begin 27", valueEntry(kTag, 14.f / 63.f), "end 27"}));
    // A click released before 300 ms leaves no timer that steps later.
    VSTGUI::HeadlessClock::advance(5000);
    EXPECT_EQ(b->getNumber(), 15);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SpinBoxTest, ASecondHoldRepeatsOnItsOwnTiming)
{
    SpinBox* b = makeBox(0, 999, 0);
    window->mouseDown(kUp);
    VSTGUI::HeadlessClock::advance(1000);
    window->mouseUp(kUp);
    // The press, then 300 ms to 1000 ms every 100 ms.
    EXPECT_EQ(b->getNumber(), 9);
    EXPECT_EQ(VSTGUI::HeadlessClock::runningTimers(), 0u);
    // A pause between the holds, so the second hold cannot pick up the first hold's timing.
    VSTGUI::HeadlessClock::advance(500);

    window->mouseDown(kUp);
    VSTGUI::HeadlessClock::advance(1500);
    window->mouseUp(kUp);
    // The press, then 300 ms to 1500 ms every 100 ms: no speed-up before 2.7 s into this hold.
    EXPECT_EQ(b->getNumber() - 9, 14);
    // After the release the count stays put, however long the clock runs.
    VSTGUI::HeadlessClock::advance(3000);
    EXPECT_EQ(b->getNumber() - 9, 14);
}

TEST_F(SpinBoxTest, AClickSoonAfterAnotherStartsItsDelayAfresh)
{
    SpinBox* b = makeBox(0, 999, 0);
    window->click(kUp);
    VSTGUI::HeadlessClock::advance(150);
    window->mouseDown(kUp);
    // 200 ms after the first press the first delay would have run out; this hold's has not.
    VSTGUI::HeadlessClock::advance(299);
    EXPECT_EQ(b->getNumber(), 2);
    // This is exactly 300 ms into the second hold, where its first repeat step falls.
    VSTGUI::HeadlessClock::advance(1);
    EXPECT_EQ(b->getNumber(), 3);
    window->mouseUp(kUp);
}

TEST_F(SpinBoxTest, ARightClickDuringAHoldNeitherStepsNorEndsIt)
{
    SpinBox* b = makeBox(0, 999, 0);
    window->mouseDown(kUp, kLButton);
    VSTGUI::HeadlessClock::advance(100);
    window->mouseDown(kUp, kRButton);
    VSTGUI::HeadlessClock::advance(100);
    window->mouseUp(kUp, kRButton);
    // At 200 ms into the left hold, the right press and release have added no step.
    EXPECT_EQ(b->getNumber(), 1);
    // The left button is still down: the repeat runs as for any hold.
    VSTGUI::HeadlessClock::advance(300);
    EXPECT_EQ(b->getNumber(), 4);
    window->mouseUp(kUp, kLButton);
    VSTGUI::HeadlessClock::advance(1000);
    EXPECT_EQ(b->getNumber(), 4);
    auto log = takeLog();
    // There are four value entries, for the numbers 1 to 4, and one begin/end pair: the right
    // button opened no gesture of its own.
    ASSERT_EQ(log.size(), 4u + 2u);
    EXPECT_EQ(log.front(), "begin 27");
    EXPECT_EQ(log.back(), "end 27");

    // The next click is a gesture of its own.
    window->click(kDown);
    EXPECT_EQ(takeLog(), (Log{"begin 27", valueEntry(kTag, 3.f / 999.f), "end 27"}));
}

TEST_F(SpinBoxTest, TheRangeEndsStopTheRepeat)
{
    // The box starts at its maximum, so three seconds of holding up yield no value entry, only the
    // gesture's begin and end.
    SpinBox* b = makeBox(0, 64, 64);
    window->mouseDown(kUp);
    VSTGUI::HeadlessClock::advance(3000);
    window->mouseUp(kUp);
    EXPECT_EQ(b->getNumber(), 64);
    EXPECT_EQ(takeLog(), (Log{"begin 27", "end 27"}));

    // This sets 2 of 0..64. Holding down steps to 1, then to 0, and stops there: two reports.
    b->setValue(2.f / 64.f);
    window->mouseDown(kDown);
    VSTGUI::HeadlessClock::advance(3000);
    window->mouseUp(kDown);
    EXPECT_EQ(b->getNumber(), 0);
    EXPECT_EQ(valuesReported(), 2);
}

TEST_F(SpinBoxTest, TheMiddleRowStepsUp)
{
    // In this 20-high box at the top of the frame, y 10 still steps up and y 11 steps down.
    SpinBox* b = makeBox(0, 64, 32, CRect(0, 0, 40, 20));
    window->click(CPoint(10, 10));
    EXPECT_EQ(b->getNumber(), 33);
    window->click(CPoint(10, 11));
    EXPECT_EQ(b->getNumber(), 32);
    // Any button steps; only a left click with Ctrl alone restores the default.
    window->click(CPoint(10, 5), kRButton);
    EXPECT_EQ(b->getNumber(), 33);
}

TEST_F(SpinBoxTest, EveryNumberRoundTripsThroughItsValue)
{
    const struct {
        int lo, hi;
    } ranges[] = {{40, 300}, {1, 64}, {10, 117}, {0, 128}, {0, 64}, {0, 127}, {1, 16}, {-12, 12}};
    for (const auto& r : ranges) {
        SpinBox* b = makeBox(r.lo, r.hi, r.lo);
        int mismatches = 0;
        // Each whole number in the range is set through its normalized value and must read back
        // unchanged. After four mismatches the loop leaves that range, so one bad mapping does not
        // flood the output.
        for (int n = r.lo; n <= r.hi; ++n) {
            b->setValue(float(n - r.lo) / float(r.hi - r.lo));
            if (b->getNumber() != n) {
                ADD_FAILURE() << r.lo << ".." << r.hi << ": " << n << " shows " << b->getNumber();
                if (++mismatches > 3)
                    break;
            }
        }
        // Removed before the next range's box is added, so only one box is on the frame at a time.
        frame->removeView(b);
    }
    // setValue changes the text but reports nothing to the owner, as the empty log at the end
    // shows.
    SpinBox* b = makeBox(0, 128, 0);
    b->setValue(0.5f);
    EXPECT_EQ(b->getText(), "64");
    b->setValue(20.f / 128.f);
    EXPECT_EQ(b->getText(), "20");
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SpinBoxTest, ShownNumbersStayWithinThreeDigits)
{
    // On 0..5000 a value of 1.f means 5000, yet the text stops at three digits. Values far outside
    // 0..1 show 999 and -999.
    SpinBox* b = makeBox(0, 5000, 0);
    b->setValue(1.f);
    EXPECT_EQ(b->getText(), "999");
    b->setValue(1e30f);
    EXPECT_EQ(b->getText(), "999");
    b->setValue(-1e30f);
    EXPECT_EQ(b->getText(), "-999");
}

TEST_F(SpinBoxTest, CtrlClickRestoresTheDefault)
{
    SpinBox* b = makeBox(40, 300, 100);
    // The default 120 on 40..300 is reported as (120 - 40) / 260.
    b->setDefaultNumber(120);
    window->click(kDown, kLButton | kControl);
    EXPECT_EQ(b->getNumber(), 120);
    EXPECT_EQ(takeLog(), (Log{"begin 27", valueEntry(kTag, 80.f / 260.f), "end 27"}));
    window->render();
    // At the default already, last reported there: no report, but a redraw.
    window->click(kDown, kLButton | kControl);
    EXPECT_EQ(takeLog(), (Log{"begin 27", "end 27"}));
    frame->idle();
    EXPECT_FALSE(window->getInvalidRect().isEmpty());
    // Ctrl+Shift is a plain step.
    window->click(kDown, kLButton | kControl | kShift);
    EXPECT_EQ(b->getNumber(), 119);

    // A default above the range is clamped, so the click lands on 300.
    b->setDefaultNumber(1000);
    window->click(kDown, kLButton | kControl);
    EXPECT_EQ(b->getNumber(), 300);
}

TEST_F(SpinBoxTest, ADisabledBoxIgnoresClicksAndSetValueAndDrawsNoArrows)
{
    SpinBox* b = makeBox(0, 127, 60);
    // On the up arrow, just above its base.
    const int arrowX = 818 - 9, arrowY = 30 + 12 - 4;
    // While enabled, the arrow pixel is mid grey. Once disabled, the same pixel shows the white
    // behind it.
    EXPECT_EQ(window->getPixel(arrowX, arrowY), CColor(127, 127, 127, 255));
    b->setEnabled(false);
    frame->idle();
    EXPECT_EQ(window->getPixel(arrowX, arrowY), kWhiteCColor);
    EXPECT_EQ(b->getText(), "60");
    // The disabled box does not take the press, so no gesture begins.
    EXPECT_EQ(window->mouseDown(kUp), kMouseEventNotHandled);
    window->mouseUp(kUp);
    b->setValue(1.f);
    EXPECT_EQ(b->getNumber(), 60);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SpinBoxTest, SetMinNumberMovesAnUntouchedBoxToTheMinimum)
{
    // Built without makeBox, so no range or value is set before the first check.
    auto* b = add(new SpinBox(kBoxRect, &owner, kTag, 0));
    EXPECT_EQ(b->getText(), "0");
    b->setMaxNumber(300);
    b->setMinNumber(40);
    // Raising the minimum from 0 to 40 moves the number from 0 up to 40.
    EXPECT_EQ(b->getNumber(), 40);
    EXPECT_EQ(b->getText(), "40");
}

} // namespace
