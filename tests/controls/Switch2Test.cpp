// The four-position sync switch on the headless frame.
#include "ControlsFixture.h"
#include "Switch2.h"

using namespace brakmor::test;

namespace {

using Log = std::vector<std::string>;
// With the top at 8, the quarters start at y 8, 23, 38 and 53.
const CRect kSwitch(653, 8, 673, 68); // quarters of 15 pixels

class Switch2Test : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        sw = add(new Switch2(kSwitch, &owner));
    }
    Switch2* sw = nullptr;
};

TEST_F(Switch2Test, EachQuarterSelectsItsPosition)
{
    // The switch comes with tag 26 although none is passed to it.
    EXPECT_EQ(sw->getTag(), 26);
    const struct {
        double y;
        int32_t position;
    } cases[] = {{8, 0}, {22.9, 0}, {23, 1}, {40, 2}, {52, 2}, {53, 3}, {67.9, 3}};
    for (const auto& c : cases) {
        // Moves the switch off the target first, to position 3 or 0, so that every click changes
        // it and reports.
        sw->setValue(c.position == 0 ? 1.f : 0.f);
        takeLog();
        window->click(CPoint(663, c.y));
        EXPECT_EQ(sw->getPosition(), c.position) << c.y;
        // Position p is reported as p / 3.
        EXPECT_EQ(takeLog(), (Log{"begin 26", valueEntry(26, float(c.position) / 3.f), "end 26"})) << c.y;
    }
}

TEST_F(Switch2Test, DraggingReportsEachNewQuarterOnce)
{
    // y 45 lies in the third quarter (38..52). The press alone gives a full begin, value and end
    // report.
    window->mouseDown(CPoint(663, 45));
    EXPECT_EQ(takeLog(), (Log{"begin 26", valueEntry(26, 2.f / 3.f), "end 26"}));
    window->mouseMoved(CPoint(663, 50), kLButton);
    // y 50 and y 40 stay in the same quarter, so nothing is reported.
    window->mouseMoved(CPoint(663, 40), kLButton);
    EXPECT_TRUE(takeLog().empty());
    // Beyond either end the drag stays at the end.
    window->mouseMoved(CPoint(663, 200), kLButton);
    window->mouseMoved(CPoint(663, -50), kLButton);
    window->mouseUp(CPoint(663, -50));
    EXPECT_EQ(takeLog(), (Log{"begin 26", valueEntry(26, 1.f), "end 26", "begin 26", valueEntry(26, 0.f), "end 26"}));
    EXPECT_EQ(sw->getPosition(), 0);
}

TEST_F(Switch2Test, OnlyTheLeftButtonSwitches)
{
    window->click(CPoint(663, 60), kRButton);
    // Left with the middle button held as well does not count as a left click.
    window->click(CPoint(663, 60), kLButton | kMButton);
    EXPECT_EQ(sw->getPosition(), 0);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(Switch2Test, SetValueTruncatesAndNeverReports)
{
    const struct {
        float x;
        int32_t position;
    } cases[] = {{0.7f, 2}, {1.f, 3}, {0.33f, 0}, {1.f / 3.f, 1}, {2.f / 3.f, 2}, {0.f, 0}};
    // The position is the value times three, truncated: 0.7 gives 2.1, so 2, and 0.33 gives 0.99,
    // so 0.
    for (const auto& c : cases) {
        sw->setValue(c.x);
        EXPECT_EQ(sw->getPosition(), c.position) << c.x;
    }
    EXPECT_TRUE(takeLog().empty());
    // The position set is the last one known: a click on it reports nothing.
    sw->setValue(1.f);
    // y 60 lies in the fourth quarter, position 3, which is already set.
    window->click(CPoint(663, 60));
    EXPECT_EQ(takeLog(), (Log{}));
}

} // namespace
