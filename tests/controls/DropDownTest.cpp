// The drop-down list on the headless frame: value mapping, choosing rows, the wheel, lists of
// one or no entries, an open list over the controls under it, outside presses and zoom.
#include "ControlsFixture.h"
#include "DropDown.h"
#include "IMouseObserver.h"
#include "Knob.h"

using namespace brakmor::test;

namespace {

using Log = std::vector<std::string>;
constexpr int32_t kTag = 23;
const CRect kBox(346, 114, 456, 134);

// The editor's rule: a press outside a list's rectangle closes it without a change.
struct ClosesListsOutside : IMouseObserver {
    explicit ClosesListsOutside(DropDown* l) : list(l) {}
    void onMouseEntered(CView*, CFrame*) override {}
    void onMouseExited(CView*, CFrame*) override {}
    CMouseEventResult onMouseDown(CFrame*, const CPoint& where, const CButtonState&) override
    {
        if (!list->getViewSize().pointInside(where))
            list->closeList(0);
        return kMouseEventNotHandled;
    }
    DropDown* list;
};

class DropDownTest : public ControlsTest {
protected:
    DropDown* makeList(int entries, const CRect& r = kBox)
    {
        auto* d = add(new DropDown(r, &owner, kTag));
        const char* names[] = {"Overdrive", "Clip Inferno", "Hot Valve", "Ultracrunch", "Bit Reducer"};
        for (int i = 0; i < entries; ++i)
            d->addEntry(names[i % 5]);
        return d;
    }
    // Centre of row i of an open list (0 is the box).
    static CPoint row(int i) { return CPoint(400, kBox.top + 20 * i + 10); }
};

TEST_F(DropDownTest, SetValueTruncatesToAnEntry)
{
    DropDown* d = makeList(5);
    const struct {
        float x;
        int32_t selected;
    } cases[] = {{0.5f, 2}, {0.99f, 3}, {1.f, 4}, {0.f, 0}, {0.25f, 1}, {1.5f, 0}, {-0.1f, 0}};
    for (const auto& c : cases) {
        d->setValue(0.f);
        d->setValue(c.x);
        EXPECT_EQ(d->getSelected(), c.selected) << c.x;
    }
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(DropDownTest, ChoosingARowReportsItsIndexInAGesture)
{
    DropDown* d = makeList(5);
    window->click(row(0));
    EXPECT_TRUE(d->isOpen());
    EXPECT_EQ(d->getViewSize(), CRect(346, 114, 456, 234));
    EXPECT_EQ(d->getMouseableArea(), d->getViewSize());
    EXPECT_TRUE(takeLog().empty());

    window->click(row(4)); // the fourth row is entry 3
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->getSelected(), 3);
    EXPECT_EQ(d->getViewSize(), kBox);
    EXPECT_EQ(takeLog(), (Log{"begin 23", valueEntry(kTag, 0.75f), "end 23"}));

    // The box row of an open list closes it without a report.
    window->click(row(0));
    window->click(row(0));
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->getSelected(), 3);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(DropDownTest, WheelStepsWhileClosedOnlyOnTheVerticalAxis)
{
    DropDown* d = makeList(5);
    EXPECT_TRUE(window->wheel(row(0), 1.f));
    EXPECT_EQ(d->getSelected(), 0);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(window->wheel(row(0), -0.3f));
    EXPECT_EQ(d->getSelected(), 1);
    EXPECT_EQ(takeLog(), (Log{"begin 23", valueEntry(kTag, 0.25f), "end 23"}));
    EXPECT_FALSE(window->wheel(row(0), -1.f, 0, kMouseWheelAxisX));
    EXPECT_EQ(d->getSelected(), 1);

    window->click(row(0));
    EXPECT_TRUE(window->wheel(row(1), -1.f));
    EXPECT_EQ(d->getSelected(), 1);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(DropDownTest, OneEntryIsTheWholeRangeAndNoEntriesChangeNothing)
{
    DropDown* one = makeList(1);
    one->setValue(1.f);
    EXPECT_EQ(one->getSelected(), 0);
    window->click(row(0));
    window->click(row(1));
    EXPECT_EQ(takeLog(), (Log{"begin 23", valueEntry(kTag, 0.f), "end 23"}));
    EXPECT_TRUE(window->wheel(row(0), -1.f));
    EXPECT_TRUE(window->wheel(row(0), 1.f));
    EXPECT_EQ(one->getSelected(), 0);
    frame->removeView(one);

    DropDown* none = makeList(0);
    none->setValue(0.5f);
    EXPECT_TRUE(window->wheel(row(0), -1.f));
    EXPECT_TRUE(window->wheel(row(0), 1.f));
    window->click(row(0));
    window->click(row(0));
    none->closeList(45);
    EXPECT_EQ(none->getSelected(), 0);
    EXPECT_FALSE(none->isOpen());
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(DropDownTest, AnOpenListTakesClicksAboveTheControlsUnderIt)
{
    // A knob made before the list lies under its rows, as in the distortion block.
    Knob* knob = add(new Knob(CRect(328, 141, 392, 205), &owner, 24, nullptr));
    DropDown* d = makeList(5);
    window->click(row(0));
    window->click(CPoint(360, 160)); // row 2 over the knob
    EXPECT_EQ(d->getSelected(), 1);
    EXPECT_EQ(takeLog(), (Log{"begin 23", valueEntry(kTag, 0.25f), "end 23"}));
    // Closed, the knob gets its clicks back.
    window->click(CPoint(360, 160));
    EXPECT_EQ(takeLog(), (Log{"begin 24", "end 24"}));
    EXPECT_FALSE(d->isOpen());
    (void)knob;
}

TEST_F(DropDownTest, APressOutsideClosesWithoutChoosing)
{
    DropDown* d = makeList(5);
    ClosesListsOutside observer(d);
    frame->registerMouseObserver(&observer);
    window->click(row(0));
    window->click(CPoint(600, 400));
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->getViewSize(), kBox);
    EXPECT_TRUE(takeLog().empty());
    frame->unregisterMouseObserver(&observer);
}

TEST_F(DropDownTest, HoverRowIsTheRowUnderThePointerAtEveryZoom)
{
    // Window pixels per view pixel: the frame's zoom times the screen's scale.
    const struct {
        double zoom, screen;
    } cases[] = {{1, 1}, {1.5, 1}, {2, 1}, {0.75, 1}, {1, 2}, {1.5, 2}};
    for (const auto& c : cases) {
        frame->setZoom(c.zoom);
        window->setScaleFactor(c.screen);
        const double zoom = c.zoom * c.screen;
        DropDown* d = makeList(5);
        window->click(CPoint(400 * zoom, 124 * zoom));
        ASSERT_TRUE(d->isOpen()) << zoom;
        for (int i = 0; i <= 5; ++i) {
            window->mouseMoved(CPoint(400 * zoom, (kBox.top + 20 * i + 10) * zoom));
            EXPECT_EQ(d->getHoverRow(), i) << "zoom " << zoom << " row " << i;
        }
        window->mouseDown(CPoint(400 * zoom, (kBox.top + 20 * 3 + 10) * zoom));
        window->mouseUp(CPoint(400 * zoom, (kBox.top + 20 * 3 + 10) * zoom));
        EXPECT_EQ(d->getSelected(), 2) << zoom;
        frame->removeView(d);
    }
}

TEST_F(DropDownTest, OpenRowsDrawHoverAndOverlapByOnePixel)
{
    frame->setBackgroundColor(kBlackCColor);
    DropDown* d = makeList(5);
    d->setListAlpha(255);
    window->click(row(0));
    window->mouseMoved(row(2));
    window->render();
    // Right of the texts: hover row 2 is blue at three quarters over black, row 3 the list's
    // grey; the line between them is the frame grey.
    CColor hover = window->getPixel(448, int(row(2).y));
    EXPECT_NEAR(hover.blue, 192, 3);
    EXPECT_NEAR(hover.green, 128, 3);
    EXPECT_EQ(hover.red, 0);
    EXPECT_EQ(window->getPixel(448, int(row(3).y)), CColor(80, 80, 92, 255));
    EXPECT_EQ(window->getPixel(448, 114 + 60), CColor(127, 127, 127, 255));
    // Closing clears the large area back to the background.
    window->click(row(0));
    EXPECT_EQ(window->getPixel(448, int(row(3).y)), kBlackCColor);
}

} // namespace
