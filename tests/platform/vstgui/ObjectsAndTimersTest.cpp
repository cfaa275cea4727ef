// Reference counts and ownership of views, views that change the tree from their handlers,
// timers on the fake clock, and the check box.
#include "CBitmap.h"
#include "CCheckBox.h"
#include "CFontDesc.h"
#include "CTextLabel.h"
#include "CVSTGUITimer.h"
#include "HeadlessClock.h"
#include "HeadlessFixture.h"
#include "TestImages.h"

#include <cairo.h>

using namespace VSTGUI;
using brakmor::test::HeadlessTest;

namespace {

class Counted : public CView {
public:
    Counted(const CRect& r, int* alive) : CView(r), live(alive) { ++*live; }
    ~Counted() override { --*live; }
    int* live;
};

TEST(Ownership, ContainersOwnTheirViewsAndRemovalCanKeepThem)
{
    int alive = 0;
    auto* outer = new CViewContainer(CRect(0, 0, 100, 100));
    auto* inner = new CViewContainer(CRect(0, 0, 50, 50));
    outer->addView(inner);
    inner->addView(new Counted(CRect(0, 0, 10, 10), &alive));
    auto* kept = new Counted(CRect(0, 0, 10, 10), &alive);
    outer->addView(kept);
    auto* gone = new Counted(CRect(0, 0, 10, 10), &alive);
    outer->addView(gone);
    EXPECT_EQ(alive, 3);
    EXPECT_FALSE(outer->addView(gone)) << "a view has one parent";

    EXPECT_TRUE(outer->removeView(kept, false));
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(kept->getParentView(), nullptr);
    EXPECT_TRUE(outer->removeView(gone));
    EXPECT_EQ(alive, 2);
    EXPECT_FALSE(outer->removeView(gone));

    outer->forget(); // takes the inner container and its view
    EXPECT_EQ(alive, 1);
    kept->forget();
    EXPECT_EQ(alive, 0);
}

TEST(Ownership, ViewsKeepAReferenceOnTheirBackground)
{
    brakmor::test::TestResources images{{{"one.png", brakmor::test::makePNG(4, 4, [](cairo_t*) {})}}};
    auto* bitmap = new CBitmap(CResourceDescription("one.png"));
    ASSERT_TRUE(bitmap->isLoaded());
    auto* view = new CView(CRect(0, 0, 4, 4));
    view->setBackground(bitmap);
    EXPECT_EQ(bitmap->getNbReference(), 2);
    CView* copy = new CView(*view);
    EXPECT_EQ(bitmap->getNbReference(), 3);
    view->forget();
    copy->forget();
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget();
}

// Editors of several host threads draw with the process's fonts: labels take and give back
// references as they come and go, and a count that goes wrong on one of them must not free a
// static object; the font stays as it was made, description included.
TEST(Ownership, AProcessFontOutlivesEveryCountAndKeepsItsFace)
{
    SharedFont font("Tahoma", 14, kBoldFace);
    const PangoFontDescription* description = font.getPangoDescription();
    ASSERT_NE(description, nullptr);
    {
        CTextLabel label(CRect(0, 0, 40, 10), "A");
        label.setFont(&font);
    }
    for (int i = 0; i < 3; ++i)
        font.forget(); // more than were taken: a count that drifted
    font.setName("Arial");
    font.setSize(30);
    font.setStyle(kNormalFace);
    EXPECT_EQ(font.getName(), "Tahoma");
    EXPECT_EQ(font.getSize(), 14);
    EXPECT_EQ(font.getStyle(), kBoldFace);
    EXPECT_EQ(font.getPangoDescription(), description);
    CTextLabel label(CRect(0, 0, 40, 10), "A");
    EXPECT_EQ(label.getFont(), kNormalFont);
    EXPECT_EQ(kNormalFont->getNbReference(), 1);
}

// Removes itself from its parent when pressed, as a closing pop-up would.
class SelfRemoving : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        static_cast<CViewContainer*>(getParentView())->removeView(this);
        return kMouseEventHandled;
    }
};

class Tree : public HeadlessTest {};

TEST_F(Tree, AViewThatRemovesItselfDuringAPressLeavesNothingDangling)
{
    int alive = 0;
    auto* panel = new CViewContainer(CRect(0, 0, 300, 300));
    frame->addView(panel);
    panel->addView(new SelfRemoving(CRect(10, 10, 50, 50)));
    auto* under = new Counted(CRect(10, 10, 50, 50), &alive);
    panel->addView(under, panel->getView(0)); // below the self-removing one
    window->mouseMoved(CPoint(20, 20));       // the frame now tracks it as hovered
    window->mouseDown(CPoint(20, 20));
    window->mouseMoved(CPoint(25, 25), kLButton);
    window->mouseUp(CPoint(25, 25));
    EXPECT_EQ(panel->getNbViews(), 1u);
    EXPECT_EQ(panel->getMouseDownView(), nullptr);
    // Closing the frame frees the rest.
    frame->close();
    frame = nullptr;
    EXPECT_EQ(alive, 0);
}

// Counts "timer fired" messages; can stop or release its timer from the message.
class Target : public CBaseObject {
public:
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        if (std::string(message) != CVSTGUITimer::kMsgTimer || sender != timer)
            return kMessageUnknown;
        times.push_back(HeadlessClock::now());
        if (stopAfter && times.size() == stopAfter)
            timer->stop();
        if (releaseAfter && times.size() == releaseAfter) {
            timer->forget();
            timer = nullptr;
        }
        return kMessageNotified;
    }
    CVSTGUITimer* timer = nullptr;
    std::vector<uint64_t> times;
    size_t stopAfter = 0;
    size_t releaseAfter = 0;
};

class Timers : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(HeadlessClock::runningTimers(), 0u); }
    uint64_t t0 = HeadlessClock::now();
    std::vector<uint64_t> since(const std::vector<uint64_t>& times)
    {
        std::vector<uint64_t> out;
        for (uint64_t t : times)
            out.push_back(t - t0);
        return out;
    }
};

TEST_F(Timers, FireOnTheFakeClockOnlyWhileRunning)
{
    Target target;
    target.timer = new CVSTGUITimer(&target, 100);
    HeadlessClock::advance(500);
    EXPECT_TRUE(target.times.empty()) << "created stopped";
    t0 = HeadlessClock::now();
    EXPECT_TRUE(target.timer->start());
    HeadlessClock::advance(99);
    EXPECT_TRUE(target.times.empty());
    HeadlessClock::advance(1);
    HeadlessClock::advance(250);
    EXPECT_EQ(since(target.times), (std::vector<uint64_t>{100, 200, 300}));
    target.timer->stop();
    HeadlessClock::advance(1000);
    EXPECT_EQ(target.times.size(), 3u);
    target.timer->forget();
}

TEST_F(Timers, ANewPeriodRestartsARunningTimerFromNow)
{
    Target target;
    target.timer = new CVSTGUITimer(&target, 200, true);
    HeadlessClock::advance(150);
    EXPECT_TRUE(target.timer->setFireTime(100)); // now + 100, not the old phase
    HeadlessClock::advance(250);
    EXPECT_EQ(since(target.times), (std::vector<uint64_t>{250, 350}));
    EXPECT_TRUE(target.timer->setFireTime(100)); // the same period changes nothing
    HeadlessClock::advance(50);
    EXPECT_EQ(since(target.times).back(), 450u);
    target.timer->stop();
    EXPECT_TRUE(target.timer->setFireTime(300)); // a stopped timer stays stopped
    EXPECT_FALSE(target.timer->isRunning());
    EXPECT_FALSE(target.timer->setFireTime(0));
    target.timer->forget();
}

TEST_F(Timers, ATargetMayStopOrReleaseItsTimerWhenItFires)
{
    Target stopping, releasing;
    stopping.timer = new CVSTGUITimer(&stopping, 20, true);
    stopping.stopAfter = 2;
    releasing.timer = new CVSTGUITimer(&releasing, 30, true);
    releasing.releaseAfter = 1;
    HeadlessClock::advance(1000);
    EXPECT_EQ(since(stopping.times), (std::vector<uint64_t>{20, 40}));
    EXPECT_EQ(since(releasing.times), (std::vector<uint64_t>{30}));
    stopping.timer->forget();
}

TEST_F(Timers, TimersFireInTimeOrderAcrossOneLongAdvance)
{
    std::vector<std::string> order;
    struct Named : CBaseObject {
        CMessageResult notify(CBaseObject*, IdStringPtr) override
        {
            log->push_back(name);
            return kMessageNotified;
        }
        std::string name;
        std::vector<std::string>* log;
    } fast, slow;
    fast.name = "fast";
    fast.log = &order;
    slow.name = "slow";
    slow.log = &order;
    auto* a = new CVSTGUITimer(&slow, 25, true);
    auto* b = new CVSTGUITimer(&fast, 10, true);
    HeadlessClock::advance(50);
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "fast", "slow", "fast", "fast", "slow", "fast"}));
    a->forget(); // a running timer stops when released
    b->forget();
}

class CheckBoxes : public HeadlessTest {
protected:
    struct Listener : IControlListener {
        void valueChanged(CControl* c) override { values.push_back(c->getValue()); }
        std::vector<float> values;
    } listener;
};

TEST_F(CheckBoxes, ALeftClickTogglesInsideOneEdit)
{
    auto* box = new CCheckBox(CRect(320, 130, 476, 160), &listener, 1, "DARK MODE");
    frame->addView(box);
    window->click(CPoint(330, 145));
    EXPECT_EQ(listener.values, std::vector<float>{1.f});
    EXPECT_EQ(editor.edits, (std::vector<std::string>{"begin 1", "end 1"}));
    window->click(CPoint(400, 145));
    EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f}));

    // Released away from the box: no change. A right click: nothing at all.
    window->mouseDown(CPoint(330, 145));
    window->mouseMoved(CPoint(600, 300), kLButton);
    window->mouseUp(CPoint(600, 300));
    window->click(CPoint(330, 145), kRButton);
    EXPECT_EQ(listener.values.size(), 2u);
    EXPECT_FALSE(box->isChecked());

    window->render();
    box->setValue(1.f); // from the program: no report, drawn at the next idle
    EXPECT_EQ(listener.values.size(), 2u);
    EXPECT_TRUE(window->getInvalidRect().isEmpty());
    frame->idle();
    EXPECT_FALSE(window->getInvalidRect().isEmpty());
    box->setCheckMarkColor(CColor(0, 0, 255));
    CRect square = box->getBoxRect();
    CPoint c = square.getCenter();
    CColor mark = window->getPixel(int(c.x), int(c.y + 1));
    EXPECT_GT(mark.blue, 150);
    EXPECT_LT(mark.red, 100);
}

} // namespace

namespace {

// Takes out the panel inside it when the pointer enters it, before the pointer reaches the panel.
class Entering : public CViewContainer {
public:
    using CViewContainer::CViewContainer;
    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override
    {
        if (getNbViews())
            removeView(getView(0));
        return kMouseEventHandled;
    }
};

TEST_F(Tree, AnEnterHandlerThatRemovesViewsUnderThePointerIsSafe)
{
    int alive = 0;
    auto* entering = new Entering(CRect(0, 0, 300, 300));
    auto* panel = new CViewContainer(CRect(0, 0, 200, 200));
    panel->addView(new Counted(CRect(0, 0, 100, 100), &alive));
    entering->addView(panel);
    frame->addView(entering);
    window->mouseMoved(CPoint(50, 50)); // enters entering, which frees the panel and its view
    EXPECT_EQ(entering->getNbViews(), 0u);
    EXPECT_EQ(alive, 0);
    window->mouseMoved(CPoint(60, 60));
    window->click(CPoint(60, 60));
}

} // namespace
