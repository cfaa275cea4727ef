// Bitmap buttons on the headless frame: the parameter button's momentary and toggle sequences,
// the push button's callbacks, latching groups, external toggles, disabled and dimmed buttons.
#include "Button.h"
#include "ButtonGroup.h"
#include "ControlsFixture.h"
#include "PushButton.h"

#include <cairo.h>

using namespace brakmor::test;

namespace {

using Log = std::vector<std::string>;

// Solid 20 x 20 bitmaps, one colour per state, so a pixel tells which one is shown.
struct StateBitmaps {
    // Each bitmap starts with one reference, dropped in the destructor; the reference-count test
    // counts on top of that one.
    StateBitmaps()
    {
        auto solid = [](double r, double g, double b) {
            return makeBitmap(20, 20, [=](cairo_t* cr) {
                cairo_set_source_rgb(cr, r, g, b);
                cairo_paint(cr);
            });
        };
        off = solid(0.5, 0.5, 0.5);
        pressed = solid(0, 0, 1);
        on = solid(1, 0, 0);
    }
    ~StateBitmaps()
    {
        off->forget();
        pressed->forget();
        on->forget();
    }
    CBitmap* off;
    CBitmap* pressed;
    CBitmap* on;
};

class ButtonTest : public ControlsTest {
protected:
    // Tag 22 with the fixture's owner as listener; the right-click callback logs its tag and point
    // into the same log that the owner fills.
    Button* makeButton(bool toggle, bool withOnBitmap = true)
    {
        auto* b = add(new Button(CRect(10, 10, 30, 30), &owner, 22));
        b->setOffBitmap(bitmaps.off);
        b->setPressedBitmap(bitmaps.pressed);
        if (withOnBitmap)
            b->setOnBitmap(bitmaps.on);
        b->setToggle(toggle);
        b->setRightClickCallback([this](int32_t tag, CPoint& where) {
            char text[64];
            std::snprintf(text, sizeof text, "right %d %g,%g", tag, where.x, where.y);
            owner.log.push_back(text);
        });
        return b;
    }
    // A PushButton reports through its own value and press callbacks, which log into the owner's
    // log.
    PushButton* makePush(int32_t id, bool toggle, const CRect& r = CRect(50, 50, 70, 70))
    {
        auto* b = add(new PushButton(r, id));
        b->setOffBitmap(bitmaps.off);
        b->setPressedBitmap(bitmaps.pressed);
        b->setOnBitmap(bitmaps.on);
        b->setToggle(toggle);
        b->setValueCallback([this](int32_t i, float v) { owner.log.push_back(callEntry("cb", i, v)); });
        b->setPressCallback([this] { owner.log.push_back("press"); });
        b->setRightClickCallback([this](int32_t i, CPoint& where) {
            char text[64];
            std::snprintf(text, sizeof text, "right %d %g,%g", i, where.x, where.y);
            owner.log.push_back(text);
        });
        return b;
    }
    StateBitmaps bitmaps;
};

TEST_F(ButtonTest, MomentaryReportsOneWhileHeldInsideOneEdit)
{
    Button* b = makeButton(false);
    // Momentary: the press opens the edit and reports 1 at once; the release reports 0 and then
    // closes the edit.
    window->mouseDown(CPoint(20, 20));
    EXPECT_EQ(b->getCurrentBitmap(), bitmaps.pressed);
    EXPECT_EQ(takeLog(), (Log{"begin 22", valueEntry(22, 1.f)}));
    window->mouseUp(CPoint(20, 20));
    EXPECT_EQ(takeLog(), (Log{valueEntry(22, 0.f), "end 22"}));
    EXPECT_EQ(b->getCurrentBitmap(), bitmaps.off);
}

TEST_F(ButtonTest, ButtonsHeldWhenTheirHoldIsCancelledGoBackToOff)
{
    // Taken out of the window while held: no release comes, the press is undone.
    Button* b = makeButton(false);
    window->mouseDown(CPoint(20, 20));
    takeLog();
    // remember keeps the button alive past removeView so its state can still be checked; forget
    // releases it afterwards.
    b->remember();
    frame->removeView(b);
    EXPECT_EQ(takeLog(), (Log{valueEntry(22, 0.f), "end 22"}));
    EXPECT_EQ(b->getCurrentBitmap(), bitmaps.off);
    b->forget();

    Button* t = makeButton(true);
    window->mouseDown(CPoint(20, 20));
    // A toggle reports nothing at press time, so cancelling its hold reports nothing either.
    frame->removeView(t);
    EXPECT_TRUE(takeLog().empty());

    makePush(3, false);
    window->mouseDown(CPoint(60, 60));
    takeLog();
    // Closing the frame cancels the held push button, which reports 0 through its callback.
    frame->close();
    // Cleared so TearDown does not close the frame a second time.
    frame = nullptr;
    EXPECT_EQ(takeLog(), (Log{callEntry("cb", 3, 0.f)}));
}

TEST_F(ButtonTest, ToggleReportsAtTheReleaseAndRightClicksOnlyCallBack)
{
    Button* b = makeButton(true);
    window->mouseDown(CPoint(20, 20));
    EXPECT_TRUE(takeLog().empty());
    window->mouseUp(CPoint(20, 20));
    EXPECT_EQ(takeLog(), (Log{"begin 22", valueEntry(22, 1.f), "end 22"}));
    EXPECT_EQ(b->getCurrentBitmap(), bitmaps.on);

    // The right button only calls back, with the release point, and leaves the toggle state alone.
    window->mouseDown(CPoint(12, 15), kRButton);
    window->mouseUp(CPoint(14, 16), kRButton);
    EXPECT_EQ(takeLog(), (Log{"right 22 14,16"}));
    EXPECT_TRUE(b->getIsOn());

    window->click(CPoint(20, 20));
    EXPECT_EQ(takeLog(), (Log{"begin 22", valueEntry(22, 0.f), "end 22"}));
    EXPECT_EQ(b->getCurrentBitmap(), bitmaps.off);
}

TEST_F(ButtonTest, WithoutListenerNoRightClickCallback)
{
    Button* b = makeButton(true);
    // Without a listener, the right click reaches no callback and no value is reported, though the
    // edit bracket and the toggle still happen.
    b->setListener(nullptr);
    window->click(CPoint(20, 20), kRButton);
    window->click(CPoint(20, 20));
    EXPECT_EQ(takeLog(), (Log{"begin 22", "end 22"}));
    EXPECT_TRUE(b->getIsOn());
}

TEST_F(ButtonTest, SetValueShowsTheStateByThresholdWithoutReporting)
{
    // A toggle counts as on from 0.5 up and, without an on bitmap, shows the pressed one. A
    // momentary button is never on, but shows the pressed bitmap for 0.7 and the off one for 0.2.
    const struct {
        bool toggle, onBitmap;
        float x;
        bool on;
        int shown; // 0 off, 1 pressed, 2 on
    } cases[] = {
        {true, true, 0.5f, true, 2},   {true, true, 0.49f, false, 0}, {true, false, 1.f, true, 1},
        {false, true, 0.7f, false, 1}, {false, true, 0.2f, false, 0},
    };
    for (const auto& c : cases) {
        Button* b = makeButton(c.toggle, c.onBitmap);
        b->setValue(c.x);
        CBitmap* expected[] = {bitmaps.off, bitmaps.pressed, bitmaps.on};
        EXPECT_EQ(b->getCurrentBitmap(), expected[c.shown]) << c.x;
        EXPECT_EQ(b->getIsOn(), c.on) << c.x;
        EXPECT_TRUE(b->isDirty());
        // Removed each time so the next case's button is alone at the same spot.
        frame->removeView(b);
    }
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(ButtonTest, ButtonsReferenceTheirBitmapsUntilDestroyed)
{
    // Only the fixture's own reference exists before any button does.
    EXPECT_EQ(bitmaps.on->getNbReference(), 1);
    Button* b = makeButton(true);
    PushButton* p = makePush(0, true);
    // Each button adds one reference, and the copy adds its own.
    EXPECT_EQ(bitmaps.on->getNbReference(), 3);
    auto* copy = static_cast<Button*>(b->newCopy());
    EXPECT_EQ(bitmaps.on->getNbReference(), 4);
    copy->forget();
    frame->removeView(b);
    frame->removeView(p);
    // Removing the buttons from the frame releases them, and their references go with them.
    EXPECT_EQ(bitmaps.on->getNbReference(), 1);
}

TEST_F(ButtonTest, PushButtonMomentaryAndToggleSequences)
{
    PushButton* m = makePush(3, false);
    // Momentary push: the value callback comes before the press callback; a toggle push below logs
    // the press first, then the value at the release.
    window->mouseDown(CPoint(60, 60));
    EXPECT_EQ(takeLog(), (Log{callEntry("cb", 3, 1.f), "press"}));
    window->mouseUp(CPoint(60, 60));
    EXPECT_EQ(takeLog(), (Log{callEntry("cb", 3, 0.f)}));
    frame->removeView(m);

    PushButton* t = makePush(4, true);
    window->click(CPoint(60, 60));
    EXPECT_EQ(takeLog(), (Log{"press", callEntry("cb", 4, 1.f)}));
    EXPECT_EQ(t->getCurrentBitmap(), bitmaps.on);
    // The value it reported: setValue with it changes nothing, even the bitmap.
    t->setValue(1.f);
    EXPECT_TRUE(t->getIsOn());
    t->setValue(0.f);
    EXPECT_EQ(t->getCurrentBitmap(), bitmaps.off);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(ButtonTest, DisabledIgnoresTheLeftButtonButNotTheRight)
{
    PushButton* b = makePush(5, true);
    b->setDisabled(true);
    // Disabled: the left press is refused outright, so nothing logs and the state stays off.
    EXPECT_EQ(window->mouseDown(CPoint(60, 60)), kMouseEventNotHandled);
    window->mouseUp(CPoint(60, 60));
    EXPECT_TRUE(takeLog().empty());
    EXPECT_FALSE(b->getIsOn());
    // Unlike Button above, which logged the release point, PushButton's right-click callback
    // reports the press point.
    window->mouseDown(CPoint(55, 58), kRButton);
    window->mouseUp(CPoint(65, 66), kRButton);
    EXPECT_EQ(takeLog(), (Log{"right 5 55,58"}));
}

TEST_F(ButtonTest, ExternalToggleReportsItsStateAndWaitsForTheOwner)
{
    PushButton* play = makePush(0, true);
    play->setExternalToggle(true);
    window->click(CPoint(60, 60));
    // Each click reports the state the button had, here 0 while off, and shows the on bitmap until
    // the owner answers.
    EXPECT_EQ(takeLog(), (Log{"press", callEntry("cb", 0, 0.f)}));
    EXPECT_FALSE(play->getIsOn());
    EXPECT_EQ(play->getCurrentBitmap(), bitmaps.on);
    // The owner answers with the same value: nothing changes.
    play->setValue(0.f);
    EXPECT_EQ(play->getCurrentBitmap(), bitmaps.on);
    // Only the owner's 1 turns it on; the next click then reports 1.
    play->setValue(1.f);
    EXPECT_TRUE(play->getIsOn());
    window->click(CPoint(60, 60));
    EXPECT_EQ(takeLog(), (Log{"press", callEntry("cb", 0, 1.f)}));
    play->setValue(0.f);
    EXPECT_EQ(play->getCurrentBitmap(), bitmaps.off);
}

TEST_F(ButtonTest, GroupLatchesTheSelectedPage)
{
    ButtonGroup group;
    PushButton* pages[4];
    for (int k = 0; k < 4; ++k) {
        // Four pages 24 px apart from x 30, so the click at 88 lands in page 2, which spans
        // 78..98.
        pages[k] = makePush(k, true, CRect(30 + 24 * k, 565, 50 + 24 * k, 585));
        pages[k]->setGroup(&group);
    }
    // setValue with 1 selects and latches a page without reporting anything.
    pages[0]->setValue(1.f);
    EXPECT_EQ(group.getSelected(), pages[0]);
    EXPECT_TRUE(pages[0]->isLatched());
    EXPECT_TRUE(takeLog().empty());

    window->click(CPoint(30 + 48 + 10, 575));
    EXPECT_EQ(takeLog(), (Log{"press", callEntry("cb", 2, 1.f)}));
    EXPECT_FALSE(pages[0]->isLatched());
    EXPECT_FALSE(pages[0]->getIsOn());
    EXPECT_EQ(pages[0]->getCurrentBitmap(), bitmaps.off);
    EXPECT_TRUE(pages[2]->isLatched());
    EXPECT_EQ(pages[2]->getCurrentBitmap(), bitmaps.on);

    // The page shown ignores clicks and setValue.
    EXPECT_EQ(window->mouseDown(CPoint(88, 575)), kMouseEventNotHandled);
    window->mouseUp(CPoint(88, 575));
    pages[2]->setValue(0.f);
    EXPECT_TRUE(pages[2]->getIsOn());
    EXPECT_TRUE(takeLog().empty());

    // The program selects another page: the latch moves, nothing is reported.
    pages[3]->setValue(1.f);
    EXPECT_EQ(group.getSelected(), pages[3]);
    EXPECT_FALSE(pages[2]->getIsOn());
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(ButtonTest, DimmedButtonsDrawAtHalfOpacity)
{
    // A black background means half opacity halves the red: 255 over black gives about 128.
    frame->setBackgroundColor(kBlackCColor);
    PushButton* b = makePush(1, true);
    b->setValue(1.f);
    window->render();
    CColor full = window->getPixel(60, 60);
    EXPECT_EQ(full.red, 255);
    b->setDimmed(true);
    CColor dim = window->getPixel(60, 60);
    EXPECT_NEAR(dim.red, 128, 2);
    // The next view draws at full opacity again.
    PushButton* after = makePush(2, true, CRect(80, 50, 100, 70));
    after->setValue(1.f);
    EXPECT_EQ(window->getPixel(90, 60).red, 255);
    b->setDimmed(false);
    EXPECT_EQ(window->getPixel(60, 60).red, 255);
}

} // namespace
