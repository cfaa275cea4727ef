// Note and octave boxes: one step per box height dragged, the wheel, the labels, the flags.
#include "ControlsFixture.h"
#include "StepBoxes.h"

using namespace VSTGUI;
using brakmor::test::ControlsTest;

namespace {

// Where the editor puts the boxes of column 0.
const CRect kNoteRect(71, 401, 113, 427);
// Same size as the note box, and 32 pixels lower: one box height plus six.
const CRect kOctaveRect(71, 433, 113, 459);

class StepBoxes : public ControlsTest {
protected:
    // Without a callback the box has no one to report to.
    Notebox* addNotebox(int index, bool reporting = true)
    {
        // The second argument, 7, is the id that each report carries; the tests treat it as the
        // column.
        auto* box = add(new Notebox(kNoteRect, 7));
        box->setNote(index);
        if (reporting)
            box->setCallback([this](int32_t id, int32_t i) { reports.emplace_back(id, i); });
        return box;
    }
    // A drag from the middle of the note box by the given offsets (one move event each).
    void dragBy(const std::vector<int>& dys)
    {
        // The press point is the note box's centre: x 92 is halfway across 71..113, and y 414 is
        // thirteen pixels below its top of 401.
        CPoint p(92, 414);
        window->mouseDown(p);
        // Each offset is measured from the press point, not from the previous move.
        for (int dy : dys)
            window->mouseMoved(CPoint(92, 414 + dy), kLButton);
        // Released where the last move ended, or at the press point when there were no moves.
        window->mouseUp(CPoint(92, 414 + (dys.empty() ? 0 : dys.back())));
    }
    static std::vector<int> slowly(int to)
    {
        std::vector<int> steps;
        // Yields every offset from one pixel towards to, up to to itself. For example, slowly(-3)
        // is {-1, -2, -3}, and slowly(0) is empty.
        for (int y = 0; y != to; to > 0 ? ++y : --y)
            steps.push_back(to > 0 ? y + 1 : y - 1);
        return steps;
    }
    // Each (id, index) pair the callback receives; cleared for each case.
    std::vector<std::pair<int32_t, int32_t>> reports;
};

TEST_F(StepBoxes, DragStepsOneIndexPerBoxHeight)
{
    // The press is 13 px below the box's top; the box (26 high) is the neutral zone, then every
    // further 26 px is one step.
    struct Case {
        const char* name;
        int start;
        std::vector<int> moves;
        int expected;
    };
    // Upward, the top edge at y 401 still counts as inside, so 13 px stays and 14 px steps.
    // Downward, 13 px reaches y 427, the bottom edge, which already steps. A single fast move
    // crosses at most one step, and the index stops at 0 and 59.
    const std::vector<Case> cases{
        {"slow up, still inside", 30, slowly(-13), 30},
        {"slow up past the top edge", 30, slowly(-14), 31},
        {"slow up one more height", 30, slowly(-14 - 26), 32},
        {"slow up three heights", 30, slowly(-14 - 52), 33},
        {"slow down to the bottom edge", 30, slowly(13), 29},
        {"slow down two heights", 30, slowly(13 + 26), 28},
        {"one fast move three heights up", 30, {-14 - 52}, 31},
        {"one fast move three heights down", 30, {13 + 52}, 29},
        {"up at the top of the range", 59, slowly(-80), 59},
        {"down at the bottom of the range", 0, slowly(80), 0},
        {"up, then back down to the start", 30, {-14, -40, -14, 0, 13}, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // A fresh box for each case, removed at the end, so no drag state carries over.
        auto* box = addNotebox(c.start);
        dragBy(c.moves);
        EXPECT_EQ(box->getNote(), c.expected);
        EXPECT_EQ(box->getText(), Notebox::noteName(c.expected));
        // Every step reported once, with the column; nothing when the index stayed.
        if (!reports.empty()) {
            EXPECT_EQ(reports.back(), std::make_pair(7, c.expected));
        }
        EXPECT_EQ(reports.empty(), c.expected == c.start);
        frame->removeView(box);
    }
}

TEST_F(StepBoxes, ThresholdsStartAfreshWithEachDrag)
{
    // The first drag goes 14 + 26 px up: two steps, 10 to 12. The second drag's 14 px counts from
    // its own press and gives one more step.
    auto* box = addNotebox(10);
    dragBy(slowly(-14 - 26));
    EXPECT_EQ(box->getNote(), 12);
    dragBy(slowly(-14));
    EXPECT_EQ(box->getNote(), 13);
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(StepBoxes, OctaveBoxDragsAndClampsToItsRange)
{
    auto* box = add(new OctaveBox(kOctaveRect, 3));
    std::vector<std::pair<int32_t, int32_t>> got;
    box->setCallback([&](int32_t id, int32_t i) { got.emplace_back(id, i); });
    box->setOctave(2);
    CPoint p(92, 446);
    window->mouseDown(p);
    // This moves pixel by pixel 144 px up, which would be six steps, but the octave stops at index
    // 4 after two.
    for (int y = 446; y >= 446 - 14 - 26 * 5; --y)
        window->mouseMoved(CPoint(92, y), kLButton);
    window->mouseUp(CPoint(92, 300));
    EXPECT_EQ(box->getOctave(), 4);
    EXPECT_EQ(box->getText(), "+2");
    // setOctave(2) reported nothing, so only the two drag steps, 3 and 4, appear.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {3, 4}}));
}

TEST_F(StepBoxes, WheelStepsOneIndexAndNeverClaimsTheEvent)
{
    struct Case {
        int start;
        float distance;
        int expected;
    };
    // Only the sign counts. A distance of 5 steps as far as 1 does, -0.1 steps one down, 0 steps
    // nowhere, and the ends 59 and 0 hold.
    const std::vector<Case> cases{{30, 1.f, 31}, {30, 5.f, 31}, {30, -0.1f, 29},
                                  {59, 1.f, 59}, {0, -1.f, 0},  {30, 0.f, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.distance);
        reports.clear();
        auto* box = addNotebox(c.start);
        // The wheel returns false every time, so the event stays free for whatever lies behind the
        // box.
        EXPECT_FALSE(window->wheel(CPoint(92, 414), c.distance));
        EXPECT_EQ(box->getNote(), c.expected);
        EXPECT_EQ(reports.size(), c.expected == c.start ? 0u : 1u);
        frame->removeView(box);
    }
    auto* octave = add(new OctaveBox(kOctaveRect, 0));
    octave->setOctave(4);
    // Index 4 is the top of the octave range, so the wheel changes nothing.
    EXPECT_FALSE(window->wheel(CPoint(92, 446), 1.f));
    EXPECT_EQ(octave->getOctave(), 4);
}

TEST_F(StepBoxes, DisabledBoxTakesThePressButChangesNothing)
{
    auto* box = addNotebox(20);
    box->setDisabled(true);
    CPoint p(92, 414);
    // The press is taken, so nothing behind the box gets it. The move that follows is not handled
    // and changes nothing.
    EXPECT_EQ(window->mouseDown(p), kMouseEventHandled);
    EXPECT_EQ(window->mouseMoved(CPoint(92, 300), kLButton), kMouseEventNotHandled);
    window->mouseUp(CPoint(92, 300));
    EXPECT_FALSE(window->wheel(CPoint(92, 414), 1.f));
    EXPECT_EQ(box->getNote(), 20);
    EXPECT_TRUE(reports.empty());
}

TEST_F(StepBoxes, WithoutOwnerOnlyTheDisplayChanges)
{
    auto* box = addNotebox(20, false);
    // Without a callback the wheel still moves the index and its text.
    window->wheel(CPoint(92, 414), 1.f);
    EXPECT_EQ(box->getNote(), 21);
    EXPECT_TRUE(reports.empty());
}

TEST_F(StepBoxes, LabelsOfEveryIndex)
{
    const char* names[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    auto* box = add(new Notebox(kNoteRect, 0));
    for (int i = 59; i >= 0; --i) {
        box->setNote(i);
        // The name repeats every twelve indices: 13 shows "C#" and 59 shows "B-".
        EXPECT_EQ(box->getText(), names[i % 12]) << i;
    }
    const char* octaves[] = {"-2", "-1", "0", "+1", "+2"};
    auto* octave = add(new OctaveBox(kOctaveRect, 0));
    // A fresh octave box shows the label of index 0, "-2".
    EXPECT_EQ(octave->getText(), "-2");
    for (int i = 4; i >= 0; --i) {
        octave->setOctave(i);
        EXPECT_EQ(octave->getText(), octaves[i]) << i;
    }
}

TEST_F(StepBoxes, ProgramSettersClampOrIgnoreAndNeverReport)
{
    auto* box = addNotebox(10);
    // setNote clamps to 0..59. setOctave, below, drops values outside 0..4 and keeps the last
    // valid one.
    box->setNote(75);
    EXPECT_EQ(box->getNote(), 59);
    EXPECT_EQ(box->getText(), "B-");
    box->setNote(-3);
    EXPECT_EQ(box->getNote(), 0);
    EXPECT_EQ(box->getText(), "C-");
    auto* octave = add(new OctaveBox(kOctaveRect, 0));
    octave->setOctave(2);
    octave->setOctave(5);
    octave->setOctave(-1);
    EXPECT_EQ(octave->getOctave(), 2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(StepBoxes, SettingTheShownNoteOnABlankBoxShowsItAtTheNextDraw)
{
    auto* box = addNotebox(9);
    box->setBackColor(kWhiteCColor);
    box->setFontColor(kBlackCColor);
    // Blanking marks the box dirty, so the next idle redraws it without text.
    box->setBlank(true);
    EXPECT_TRUE(box->isDirty());
    frame->idle();
    window->render();
    auto darkPixels = [&] {
        int n = 0;
        // Counts the pixels from three pixels inside the box's edges whose red is under 100, that
        // is, dark text on the white back.
        for (int y = 404; y < 424; ++y)
            for (int x = 74; x < 110; ++x)
                n += window->getPixel(x, y).red < 100;
        return n;
    };
    EXPECT_EQ(darkPixels(), 0);
    box->setNote(9);
    EXPECT_FALSE(box->isBlank());
    // Clearing the blank state through setNote leaves the box unmarked; the text appears only
    // after invalid().
    EXPECT_TRUE(window->getInvalidRect().isEmpty()); // no redraw of its own
    box->invalid();
    EXPECT_GT(darkPixels(), 10);
}

TEST_F(StepBoxes, DimmedBoxDrawsAtHalfOpacity)
{
    frame->setBackgroundColor(kBlackCColor);
    auto* box = addNotebox(0);
    box->setBackColor(kWhiteCColor);
    box->setBlank(true);
    frame->idle();
    // The point (80, 421) lies inside the box near its bottom. Undimmed, it is the white back.
    EXPECT_GT(window->getPixel(80, 425 - 4).red, 240);
    box->setDimmed(true);
    // Half opacity over the black frame gives about half of 255.
    EXPECT_NEAR(window->getPixel(80, 425 - 4).red, 128, 3);
}

} // namespace
