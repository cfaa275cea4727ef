// PatternSelector3: cells to pattern numbers, request and confirm, blinking on the fake clock,
// right clicks and the drag out of a MIDI file.
#include "ControlsFixture.h"
#include "HeadlessClock.h"
#include "PatternSelector3.h"

using namespace VSTGUI;
using brakmor::test::ControlsTest;

namespace {

// The editor's selector: 124 x 92 at (32, 112), slots of 31 x 30.
const CRect kSelectorRect(32, 112, 156, 204);

// White background so the black cell outlines can be told from the rest.
class Selector : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        frame->setBackgroundColor(kWhiteCColor);
        selector = add(new PatternSelector3(kSelectorRect, &owner));
    }
    // Slots are 31 x 30; row 0 holds the four bank tabs, and rows 1 and 2 hold four cells each.
    static CPoint slotCentre(int row, int column) { return CPoint(32 + column * 31 + 15, 112 + row * 30 + 15); }
    // A pixel on the outline of a cell (the rounded corners spared).
    CColor outlinePixel(int row, int column)
    {
        // Idle first so any pending redraw has reached the pixels being read.
        frame->idle();
        CRect r = selector->cellRect(row, column);
        return window->getPixel(int(r.left + r.getWidth() / 2), int(r.top));
    }
    static bool isBlack(CColor c) { return c.red < 40 && c.green < 40 && c.blue < 40; }

    PatternSelector3* selector = nullptr;
};

// Pattern n = tab x 8 + (row - 1) x 4 + column + 1; for tab 1, row 2, column 1 that is 8 + 4 + 1 +
// 1 = 14. It is reported under tag 14 as (n - 1) / 31, so patterns 1..32 span 0..1.
TEST_F(Selector, EveryCellOfEveryTabRequestsItsPattern)
{
    for (int tab = 0; tab < 4; ++tab) {
        window->click(slotCentre(0, tab));
        EXPECT_EQ(selector->getBank(), tab);
        for (int row = 1; row <= 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                const int n = tab * 8 + (row - 1) * 4 + column + 1;
                owner.values.clear();
                window->click(slotCentre(row, column));
                EXPECT_EQ(selector->getRequested(), n);
                ASSERT_EQ(owner.values.size(), 1u) << n;
                EXPECT_EQ(owner.values[0].first, 14);
                EXPECT_FLOAT_EQ(owner.values[0].second, float(n - 1) / 31.f);
            }
        }
    }
    // A tab click reports nothing and brackets no edit.
    owner.values.clear();
    window->click(slotCentre(0, 1));
    EXPECT_TRUE(owner.values.empty());
    EXPECT_TRUE(owner.edits().empty());
}

TEST_F(Selector, BankBSecondCellOfTheLowerRowIsPattern14)
{
    window->click(slotCentre(0, 1));
    window->click(slotCentre(2, 1));
    EXPECT_EQ(selector->getRequested(), 14);
    EXPECT_FLOAT_EQ(owner.values.back().second, 13.f / 31.f);
}

// setValue maps a value back to its pattern and bank without reporting. Values past either end
// give 1 or 32.
TEST_F(Selector, ReportedValuesComeBackAsTheSamePattern)
{
    for (int n = 1; n <= 32; ++n) {
        selector->setValue(float(n - 1) / 31.f);
        EXPECT_EQ(selector->getRequested(), n);
        EXPECT_EQ(selector->getBank(), (n - 1) / 8) << n;
        EXPECT_TRUE(selector->isRequestedBySetValue());
    }
    EXPECT_TRUE(owner.values.empty());
    // Values the parameter cannot have still name a pattern of the four banks.
    selector->setValue(7.f);
    EXPECT_EQ(selector->getRequested(), 32);
    EXPECT_EQ(selector->getBank(), 3);
    selector->setValue(-1.f);
    EXPECT_EQ(selector->getRequested(), 1);
}

// A press in the 2-pixel strip below the rows neither requests nor reports. The 127-wide selector
// leaves a strip right of its last column; presses there count as column 3: bank 3, row 1 gives 24
// + 3 + 1 = 28, value 27/31.
TEST_F(Selector, PressesBelowTheSecondRowAndBesideTheColumnsStayInTheBank)
{
    // 92 high: the rows end at 90, a strip of 2 pixels lies below them.
    window->click(slotCentre(0, 3));
    window->click(CPoint(50, 112 + 91));
    window->click(CPoint(50, 112 + 91), kRButton);
    EXPECT_EQ(selector->getRequested(), 0);
    EXPECT_TRUE(owner.values.empty());

    // A width that is no multiple of 4 leaves a strip right of the last column.
    auto* wide = add(new PatternSelector3(CRect(200, 112, 327, 204), &owner));
    window->click(CPoint(326, 112 + 5));
    EXPECT_EQ(wide->getBank(), 3);
    window->click(CPoint(326, 112 + 45));
    EXPECT_EQ(wide->getRequested(), 28);
    EXPECT_LE(owner.values.back().second, 1.f);
}

// The 1000 ms advance leaves an arbitrary phase. Over 16 ticks a flip every 4 ticks gives 4 flips.
// Pattern 1, at row 1, column 0, is the current pattern outlined before any confirm.
TEST_F(Selector, RequestBlinksUntilConfirmed)
{
    HeadlessClock::advance(1000);    // whatever phase the clock left
    window->click(slotCentre(1, 2)); // pattern 3
    // Flips every 4 ticks of 20 ms.
    const bool before = selector->isBlinkOn();
    int flips = 0;
    bool last = before;
    for (int t = 0; t < 16; ++t) {
        HeadlessClock::advance(20);
        flips += selector->isBlinkOn() != last;
        last = selector->isBlinkOn();
    }
    EXPECT_EQ(flips, 4);

    // The requested cell is outlined in the on phase only; the current one (1) always.
    while (!selector->isBlinkOn())
        HeadlessClock::advance(20);
    EXPECT_TRUE(isBlack(outlinePixel(1, 2)));
    EXPECT_TRUE(isBlack(outlinePixel(1, 0)));
    while (selector->isBlinkOn())
        HeadlessClock::advance(20);
    EXPECT_FALSE(isBlack(outlinePixel(1, 2)));

    // A confirm for any pattern but the requested one is ignored. The matching confirm makes 3
    // current and clears the request to 0.
    selector->confirmRequest(4); // not the one requested
    EXPECT_EQ(selector->getRequested(), 3);
    selector->confirmRequest(3);
    EXPECT_EQ(selector->getCurrent(), 3);
    EXPECT_EQ(selector->getRequested(), 0);
    EXPECT_TRUE(selector->isDirty());
    EXPECT_TRUE(isBlack(outlinePixel(1, 2)));
    EXPECT_FALSE(isBlack(outlinePixel(1, 0)));
}

// Counting from construction, the first flip comes on tick 5 and the next ones every four ticks
// after that.
TEST_F(Selector, BlinkPhaseFlipsOnTheFifthTickThenEveryFourth)
{
    // A fresh selector counts its own ticks from construction.
    frame->removeView(selector);
    selector = add(new PatternSelector3(kSelectorRect, &owner));
    std::vector<int> flipTicks;
    bool last = selector->isBlinkOn();
    for (int tick = 1; tick <= 13; ++tick) {
        HeadlessClock::advance(20);
        if (selector->isBlinkOn() != last)
            flipTicks.push_back(tick);
        last = selector->isBlinkOn();
    }
    EXPECT_EQ(flipTicks, (std::vector<int>{5, 9, 13}));
}

// After switching to bank 2, the cell at row 1, column 0 is no longer pattern 1, so it loses the
// outline.
TEST_F(Selector, CurrentOutlineOnlyInItsOwnBank)
{
    EXPECT_TRUE(isBlack(outlinePixel(1, 0)));
    window->click(slotCentre(0, 2));
    EXPECT_FALSE(isBlack(outlinePixel(1, 0)));
}

// A right press on a tab is not handled and leaves the bank alone. On a cell it passes that cell's
// pattern to the callback (bank 2, row 2, column 3 gives 16 + 4 + 3 + 1 = 24) without requesting
// it.
TEST_F(Selector, RightClicks)
{
    std::vector<int> menus;
    selector->setRightClickCallback([&](int32_t n, CPoint&) { menus.push_back(n); });
    window->click(slotCentre(0, 2));
    CPoint tab = slotCentre(0, 1);
    EXPECT_EQ(window->mouseDown(tab, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(selector->getBank(), 2);
    CPoint cell = slotCentre(2, 3);
    EXPECT_EQ(window->mouseDown(cell, kRButton), kMouseEventHandled);
    window->mouseUp(cell, kRButton);
    EXPECT_EQ(menus, std::vector<int>{24});
    EXPECT_EQ(selector->getRequested(), 0);
}

TEST_F(Selector, DragOutStartsPastFivePixels)
{
    struct Case {
        double dx, dy;
        bool drags;
    };
    const std::vector<Case> cases{{5, 5, false}, {-5, -5, false}, {5.9, -5.9, false},
                                  {6, 0, true},  {0, -6, true},   {-6, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        const size_t before = window->getDrags().size();
        CPoint press = slotCentre(1, 1);
        window->mouseDown(press);
        window->mouseMoved(CPoint(press.x + c.dx, press.y + c.dy), kLButton);
        window->mouseMoved(CPoint(press.x + c.dx, press.y + c.dy), kLButton); // one drag per press
        window->mouseUp(press);
        ASSERT_EQ(window->getDrags().size(), before + (c.drags ? 1 : 0));
        if (c.drags) {
            const auto& drag = window->getDrags().back();
            ASSERT_EQ(drag.items.size(), 1u);
            EXPECT_EQ(drag.items[0].first, IDataPackage::kFilePath);
            EXPECT_EQ(drag.items[0].second, std::string("/tmp/Acid Line.mid") + '\0');
            EXPECT_EQ(drag.bitmapName, "midi-icon.png");
        }
    }
    // A move after the release starts nothing.
    window->mouseMoved(CPoint(10, 10), kLButton);
    EXPECT_EQ(owner.exports, 3);
}

// With an empty export path the move is not handled and no drag starts.
TEST_F(Selector, NoFileNoDrag)
{
    owner.exportPath.clear();
    CPoint press = slotCentre(1, 1);
    window->mouseDown(press);
    EXPECT_EQ(window->mouseMoved(CPoint(press.x + 20, press.y), kLButton), kMouseEventNotHandled);
    window->mouseUp(press);
    EXPECT_TRUE(window->getDrags().empty());
}

} // namespace

namespace {

// setValue(9/31) requests pattern 10. The copy adds a running timer, and after the copy is
// forgotten and the original removed, one fewer timer runs than at the start. The final advance
// runs the clock after both have been destroyed.
TEST_F(Selector, EachSelectorBlinksOnATimerOfItsOwnUntilDestroyed)
{
    const size_t running = HeadlessClock::runningTimers();
    selector->setValue(9.f / 31.f);
    CView* copy = selector->newCopy();
    EXPECT_EQ(HeadlessClock::runningTimers(), running + 1);
    EXPECT_EQ(static_cast<PatternSelector3*>(copy)->getRequested(), 10);
    copy->forget();
    frame->removeView(selector);
    selector = nullptr;
    EXPECT_EQ(HeadlessClock::runningTimers(), running - 1);
    HeadlessClock::advance(200);
}

} // namespace
