// Displays and labels: chosen strings, the name display's drag out, the row label's text
// position, the playing-step marker and the shadow, probed in pixels.
#include "ControlsFixture.h"
#include "Displays.h"
#include "TestImages.h"

#include <cairo.h>

using namespace VSTGUI;
using brakmor::test::ControlsTest;
using brakmor::test::makePNG;
using brakmor::test::TestResources;

namespace {

// Fixture for displays and labels on a black frame, so anything they draw stands out against the
// background when probed pixel by pixel.
class Displays : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        frame->setBackgroundColor(kBlackCColor);
    }
    // Compares only red, green and blue, never alpha; the default tolerance of 3 per channel lets
    // blended or rounded edges still count as the expected colour.
    static bool near(CColor a, CColor b, int tolerance = 3)
    {
        return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
               std::abs(a.blue - b.blue) <= tolerance;
    }
    // The topmost row of the area holding a pixel brighter than the background.
    int firstLitRow(const CRect& area)
    {
        // Scans row by row, each from left to right, so the first hit is the topmost row. Only the
        // red channel is tested, so a purely blue or green pixel is never lit. Returns -1 when
        // nothing is lit.
        for (int y = int(area.top); y < int(area.bottom); ++y)
            for (int x = int(area.left); x < int(area.right); ++x)
                if (window->getPixel(x, y).red > 128)
                    return y;
        return -1;
    }
    // Column-first counterpart of firstLitRow: returns the leftmost lit column, or -1.
    int firstLitColumn(const CRect& area)
    {
        for (int x = int(area.left); x < int(area.right); ++x)
            for (int y = int(area.top); y < int(area.bottom); ++y)
                if (window->getPixel(x, y).red > 128)
                    return x;
        return -1;
    }
};

// A display without strings shows "0" and ignores selectString. With four strings, -1 and 4 (one
// past the last) are both ignored, so the earlier choice "STEPS 33 - 48" stays.
TEST_F(Displays, SelectStringIgnoresIndexesOutsideTheList)
{
    auto* d = add(new TouchDisplay(CRect(42, 586, 122, 606), nullptr));
    EXPECT_EQ(d->getText(), "0");
    d->selectString(0);
    EXPECT_EQ(d->getText(), "0");
    d->setStrings({"STEPS 1 - 16", "STEPS 17 - 32", "STEPS 33 - 48", "STEPS 49 - 64"});
    d->selectString(2);
    EXPECT_EQ(d->getText(), "STEPS 33 - 48");
    d->selectString(-1);
    d->selectString(4);
    EXPECT_EQ(d->getText(), "STEPS 33 - 48");
}

TEST_F(Displays, TextsAreLeftAligned)
{
    auto* simple = add(new SimpleDisplay(CRect(678, 6, 742, 26)));
    simple->setText("ARP");
    auto* touch = add(new TouchDisplay(CRect(112, 16, 296, 52), nullptr));
    touch->setText("Acid");
    // Draws the frame so both texts are on screen. Each text must start within 3 pixels of its
    // view's left edge, and the touch display's right part from x 200 must stay dark.
    frame->idle();
    EXPECT_GE(firstLitColumn(CRect(678, 6, 742, 26)), 678);
    EXPECT_LE(firstLitColumn(CRect(678, 6, 742, 26)), 681);
    EXPECT_GE(firstLitColumn(CRect(112, 16, 296, 52)), 112);
    EXPECT_LE(firstLitColumn(CRect(112, 16, 296, 52)), 115);
    EXPECT_EQ(firstLitColumn(CRect(200, 16, 296, 52)), -1);
}

// A touch display whose owner is the recording owner, so a drag out asks it for exportPath and
// counts the call in exports.
class NameDisplay : public Displays {
protected:
    void SetUp() override
    {
        Displays::SetUp();
        display = add(new TouchDisplay(CRect(112, 16, 296, 52), &owner));
    }
    TouchDisplay* display = nullptr;
};

// The move to (153, 33) starts no drag and is reported as not implemented. The move to y 80, below
// the display's bottom at 52, is still handled by the display because the press was its own. After
// the release, exactly one drag exists, carrying the owner's default path with a trailing NUL and
// the midi-icon.png image.
TEST_F(NameDisplay, DragOutReceivesTheMovesOfItsOwnPress)
{
    CPoint press(150, 30);
    EXPECT_EQ(window->mouseDown(press), kMouseEventHandled);
    // The pointer leaves the display at once: the moves still come here.
    EXPECT_EQ(window->mouseMoved(CPoint(153, 33), kLButton), kMouseEventNotImplemented);
    EXPECT_TRUE(window->getDrags().empty());
    EXPECT_EQ(window->mouseMoved(CPoint(150, 80), kLButton), kMouseEventHandled);
    window->mouseUp(CPoint(150, 80));
    ASSERT_EQ(window->getDrags().size(), 1u);
    EXPECT_EQ(window->getDrags()[0].items[0],
              std::make_pair(IDataPackage::kFilePath, std::string("/tmp/Acid Line.mid") + '\0'));
    EXPECT_EQ(window->getDrags()[0].bitmapName, "midi-icon.png");
}

// A click is a press and a release; a later move with the left flag set must not reach the owner,
// and a right-button press, move and release must leave no drag.
TEST_F(NameDisplay, ReleaseDisarms)
{
    window->click(CPoint(150, 30));
    // A move over the display after the release drags nothing.
    window->mouseMoved(CPoint(180, 30), kLButton);
    EXPECT_EQ(owner.exports, 0);
    // Nor does a right press arm it.
    CPoint p(150, 30);
    window->mouseDown(p, kRButton);
    window->mouseMoved(CPoint(180, 30), kRButton);
    window->mouseUp(CPoint(180, 30), kRButton);
    EXPECT_TRUE(window->getDrags().empty());
}

// The display leaves and rejoins the frame between the press and the release, so the release and
// the later hovering reach a view whose press was cancelled; none of it may export or drag.
TEST_F(NameDisplay, AHoldCancelledWhenTheDisplayLeavesTheWindowDisarms)
{
    CPoint press(150, 30);
    window->mouseDown(press, kLButton);
    frame->removeView(display, false); // kept alive: the frame's reference stays with it
    frame->addView(display);
    window->mouseUp(CPoint(150, 30), kLButton);
    // Hovering over it again drags nothing.
    window->mouseMoved(CPoint(180, 30));
    window->mouseMoved(CPoint(250, 40));
    EXPECT_EQ(owner.exports, 0);
    EXPECT_TRUE(window->getDrags().empty());
}

// With an empty export path the owner is still asked, twice in this drag, but no drag is started.
// A display built with a null owner drags nothing even though a path is set.
TEST_F(NameDisplay, NoFileOrNoOwnerNoDrag)
{
    owner.exportPath.clear();
    window->drag(CPoint(150, 30), CPoint(190, 30), 2);
    EXPECT_TRUE(window->getDrags().empty());
    EXPECT_EQ(owner.exports, 2);

    owner.exportPath = "/tmp/x.mid";
    auto* plain = add(new TouchDisplay(CRect(418, 200, 482, 220), nullptr));
    plain->setText("DRY/WET");
    window->drag(CPoint(430, 210), CPoint(470, 210), 2);
    EXPECT_TRUE(window->getDrags().empty());
}

// The high label is 11 pixels tall and the low one 10. Black backs make the red-channel scan find
// only the text. The low label's text must also start at least 4 pixels right of its left edge at
// 100.
TEST_F(Displays, LowRowLabelsRaiseTheirTextOnePixel)
{
    auto* high = add(new LeftLabel(CRect(0, 100, 66, 111), "PAN"));
    auto* low = add(new LeftLabel(CRect(100, 100, 166, 110), "PAN"));
    for (auto* l : {high, low}) {
        l->setBackColor(CColor(0, 0, 0, 255));
        l->setFont(kNormalFontSmall);
    }
    frame->idle();
    const int highTop = firstLitRow(CRect(0, 95, 66, 115));
    const int lowTop = firstLitRow(CRect(100, 95, 166, 115));
    ASSERT_GE(highTop, 0);
    // A label at most 10 high sets its text one pixel higher.
    EXPECT_LT(lowTop, highTop);
    EXPECT_GE(firstLitColumn(CRect(100, 95, 166, 115)), 104);
}

// The label spans y 340 to 360, so y 350 is its middle. At x 64 only that middle pixel is grey,
// while the pixels near the top and bottom at that x stay black, which shows the right end
// narrowing to a point.
TEST_F(Displays, RowLabelIsATagWithAPointedEnd)
{
    auto* label = add(new LeftLabel(CRect(0, 340, 66, 360), ""));
    label->setBackColor(CColor(146, 148, 151, 255));
    frame->idle();
    const CColor grey(146, 148, 151, 255);
    EXPECT_TRUE(near(window->getPixel(2, 341), grey));
    EXPECT_TRUE(near(window->getPixel(55, 358), grey));
    EXPECT_TRUE(near(window->getPixel(64, 350), grey));         // the point, halfway down
    EXPECT_TRUE(near(window->getPixel(64, 341), kBlackCColor)); // beside the point
    EXPECT_TRUE(near(window->getPixel(64, 358), kBlackCColor));
}

// Supplies marker.png as a 40 x 40 solid red image, so marker pixels are found by comparing with
// kRedCColor.
class Chaser : public Displays {
protected:
    TestResources images{{{"marker.png", makePNG(40, 40, [](cairo_t* cr) {
                               cairo_set_source_rgb(cr, 1, 0, 0);
                               cairo_rectangle(cr, 0, 0, 40, 40);
                               cairo_fill(cr);
                           })}}};
};

// Each step here is 45 pixels wide: position 3 puts the marker at x 135 of the view, and position
// 15 in the next test at 675. The bar runs from 137 to 171 and over rows 463 to 465. The marker
// covers x 135 to 174 and rows 468 to 507.
TEST_F(Chaser, MarkerAndBarSitOnThePlayingColumn)
{
    auto* marker = new CBitmap(CResourceDescription("marker.png"));
    auto* chaser = add(new LedChaser(CRect(71, 463, 791, 508), marker));
    marker->forget();
    chaser->setPosition(3);
    chaser->invalid();
    const CColor bar(0, 174, 240, 255);
    // Bar from 137 to 172 of the view, 3 pixels high along its top.
    EXPECT_TRUE(near(window->getPixel(71 + 137, 463), bar));
    EXPECT_TRUE(near(window->getPixel(71 + 171, 465), bar));
    EXPECT_FALSE(near(window->getPixel(71 + 136, 463), bar));
    EXPECT_FALSE(near(window->getPixel(71 + 172, 463), bar));
    EXPECT_FALSE(near(window->getPixel(71 + 150, 466), bar));
    // Marker 40 x 40 at x 135 of the view, 5 pixels down.
    EXPECT_TRUE(near(window->getPixel(71 + 135, 468), kRedCColor));
    EXPECT_TRUE(near(window->getPixel(71 + 174, 507), kRedCColor));
    EXPECT_FALSE(near(window->getPixel(71 + 134, 468), kRedCColor));
    EXPECT_FALSE(near(window->getPixel(71 + 175, 468), kRedCColor));
    EXPECT_FALSE(near(window->getPixel(71 + 150, 467), kRedCColor));
}

// After one normal render, skipNextDraw makes the next draw leave the view black, with no marker
// and no bar at position 0. Moving to position 15 draws both again, so the skip covers a single
// draw only.
TEST_F(Chaser, SkippedDrawHidesTheMarkerOnce)
{
    auto* marker = new CBitmap(CResourceDescription("marker.png"));
    auto* chaser = add(new LedChaser(CRect(71, 463, 791, 508), marker));
    marker->forget();
    window->render();
    chaser->skipNextDraw();
    chaser->invalid();
    EXPECT_TRUE(near(window->getPixel(71 + 10, 480), kBlackCColor));
    EXPECT_TRUE(near(window->getPixel(71 + 10, 463), kBlackCColor));
    chaser->setPosition(15);
    chaser->invalid();
    EXPECT_TRUE(near(window->getPixel(71 + 675 + 20, 480), kRedCColor));
    EXPECT_TRUE(near(window->getPixel(71 + 675 + 2, 463), CColor(0, 174, 240, 255)));
}

// Building the shadow raises the image's count from 1 to 2, and a copy adds one more; forgetting
// the copy gives it back. After the test drops its own reference, the shadow's reference keeps the
// image alive, so it still draws red at (30, 30).
TEST_F(Chaser, ShadowDrawsItsBitmapAndCopiesShareIt)
{
    auto* image = new CBitmap(CResourceDescription("marker.png"));
    auto* shadow = add(new Shadow(CRect(10, 10, 50, 50), image));
    EXPECT_EQ(image->getNbReference(), 2);
    CView* copy = shadow->newCopy();
    EXPECT_EQ(image->getNbReference(), 3);
    copy->forget();
    EXPECT_EQ(image->getNbReference(), 2);
    image->forget();
    frame->idle();
    EXPECT_TRUE(near(window->getPixel(30, 30), kRedCColor));
}

} // namespace
