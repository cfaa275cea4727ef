// Mouse dispatch through containers and the frame: topmost child, capture, enter and exit,
// observers first, and points in 100 % view pixels at every zoom.
#include "CControl.h"
#include "HeadlessFixture.h"

#include <cmath>
#include <functional>

using namespace VSTGUI;
using brakmor::test::HeadlessTest;

namespace {

// Records every event with the point it was given, and answers as told.
class Probe : public CView {
public:
    // Logs "name event" to the shared list when one is given; with a null log it only updates the
    // last point and buttons.
    Probe(const CRect& r, std::string n, std::vector<std::string>* l) : CView(r), name(std::move(n)), log(l) {}

    CMouseEventResult onMouseDown(CPoint& p, const CButtonState& b) override
    {
        record("down", p, b);
        return downAnswer;
    }
    CMouseEventResult onMouseUp(CPoint& p, const CButtonState& b) override
    {
        record("up", p, b);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& p, const CButtonState& b) override
    {
        record("moved", p, b);
        return moveAnswer;
    }
    CMouseEventResult onMouseEntered(CPoint& p, const CButtonState& b) override
    {
        record("entered", p, b);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint& p, const CButtonState& b) override
    {
        record("exited", p, b);
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& p, const CMouseWheelAxis&, const float& d, const CButtonState& b) override
    {
        record("wheel", p, b);
        lastDistance = d;
        return wheelAnswer;
    }

    // Every handler goes through here, so lastPoint is the point of the latest event of any kind.
    // It is given in the coordinates of the probe's parent container, as the nested-container test
    // shows. Its start value (-1, -1) marks a probe that got no event.
    void record(const char* what, const CPoint& p, const CButtonState& b)
    {
        lastPoint = p;
        lastButtons = b;
        if (log)
            log->push_back(name + " " + what);
    }

    std::string name;
    std::vector<std::string>* log;
    // Answers a test may change before an event to steer dispatch. wheelAnswer false passes the
    // wheel on to the view beneath.
    CMouseEventResult downAnswer = kMouseEventHandled;
    CMouseEventResult moveAnswer = kMouseEventHandled;
    bool wheelAnswer = true;
    CPoint lastPoint{-1, -1};
    CButtonState lastButtons;
    float lastDistance = 0;
};

class Dispatch : public HeadlessTest {
protected:
    // The parent takes the new probe, which writes into the fixture's log.
    Probe* add(CViewContainer* parent, const CRect& r, const std::string& name)
    {
        auto* p = new Probe(r, name, &log);
        parent->addView(p);
        return p;
    }
    std::vector<std::string> log;
};

TEST_F(Dispatch, PressGoesToTheTopmostVisibleMouseEnabledChild)
{
    // Added first, so the later probe lies on top where the two overlap, from 150 to 200.
    Probe* below = add(frame, CRect(100, 100, 200, 200), "below");
    Probe* above = add(frame, CRect(150, 150, 250, 250), "above");
    window->mouseDown(CPoint(160, 160));
    window->mouseUp(CPoint(160, 160));
    EXPECT_EQ(above->lastPoint, CPoint(160, 160));
    // The probe that got nothing still holds its start value.
    EXPECT_EQ(below->lastPoint, CPoint(-1, -1));

    // An invisible view is skipped, and so is a visible one whose mouse input is turned off.
    above->setVisible(false);
    window->click(CPoint(170, 170));
    EXPECT_EQ(below->lastPoint, CPoint(170, 170));

    above->setVisible(true);
    above->setMouseEnabled(false);
    window->click(CPoint(180, 180));
    EXPECT_EQ(below->lastPoint, CPoint(180, 180));
}

TEST_F(Dispatch, UnhandledPressPassesToTheViewBeneath)
{
    add(frame, CRect(100, 100, 200, 200), "below");
    Probe* above = add(frame, CRect(100, 100, 200, 200), "above");
    // Moving in first logs the enter events before the loop clears the log, so only press and
    // release entries are compared.
    window->mouseMoved(CPoint(120, 120));
    // Both non-handled answers hand the press to below, which then also gets the release; above
    // gets no release.
    for (CMouseEventResult answer : {kMouseEventNotHandled, kMouseEventNotImplemented}) {
        log.clear();
        above->downAnswer = answer;
        window->mouseDown(CPoint(120, 120));
        window->mouseUp(CPoint(120, 120));
        EXPECT_EQ(log, (std::vector<std::string>{"above down", "below down", "below up"}));
    }
}

TEST_F(Dispatch, HandledPressCapturesMovesAndReleaseOutsideTheView)
{
    Probe* a = add(frame, CRect(100, 100, 200, 200), "a");
    add(frame, CRect(300, 100, 400, 200), "b");
    // Handled by a, so a captures the mouse until release.
    window->mouseDown(CPoint(150, 150));
    log.clear();
    window->mouseMoved(CPoint(350, 150), kLButton); // over b, still a's drag
    window->mouseUp(CPoint(350, 150));
    // b is entered and left as the pointer passes, but only a gets the drag and the release.
    EXPECT_EQ(log, (std::vector<std::string>{"a exited", "b entered", "a moved", "a up"}));
    EXPECT_EQ(a->lastPoint, CPoint(350, 150));
}

TEST_F(Dispatch, PressWithoutMovesAndEndedDragsRelease)
{
    Probe* a = add(frame, CRect(100, 100, 200, 200), "a");
    // This answer takes the press without starting a capture.
    a->downAnswer = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    window->mouseDown(CPoint(150, 150));
    log.clear();
    window->mouseMoved(CPoint(150, 150), kLButton);
    window->mouseUp(CPoint(150, 150));
    // The move is a plain move over a (no capture) and the release reaches no one.
    EXPECT_EQ(log, (std::vector<std::string>{"a moved"}));

    a->downAnswer = kMouseEventHandled;
    // A handled press, then a move answer that ends the drag. The move to (500, 500) reaches a
    // once, after a's exit, and the next move and the release find no view.
    a->moveAnswer = kMouseMoveEventHandledButDontNeedMoreEvents;
    window->mouseDown(CPoint(150, 150));
    log.clear();
    window->mouseMoved(CPoint(500, 500), kLButton); // ends the drag
    window->mouseMoved(CPoint(510, 510), kLButton); // over nothing
    window->mouseUp(CPoint(510, 510));
    EXPECT_EQ(log, (std::vector<std::string>{"a exited", "a moved"}));
}

// One mouse event a test injects: a press, move or release at a point, with a button state.
struct Step {
    // The kind picks which window call the case makes, and buttons is passed as that event's
    // button state.
    enum Kind { down, moved, up } kind;
    CPoint where;
    int32_t buttons;
};

// A named sequence of steps and the exact log the views must produce. In the logs 2 is the left
// button, 8 the right and 0 none, as getButtonState reports them.
struct HoldCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> log; // what the views got, with the buttons of each event
};

// Lets a failing case print its name, since the instances are named only by index.
void PrintTo(const HoldCase& c, std::ostream* os)
{
    *os << c.name;
}

// Writes down presses, moves and releases with the button part of their state.
class ButtonProbe : public Probe {
public:
    using Probe::Probe;
    // Logs only the button part of the state and leaves enter and exit out of the log, so a case's
    // expected log lists presses, moves and releases only.
    CMouseEventResult onMouseDown(CPoint& p, const CButtonState& b) override { return note("down", b); }
    CMouseEventResult onMouseUp(CPoint& p, const CButtonState& b) override { return note("up", b); }
    CMouseEventResult onMouseMoved(CPoint& p, const CButtonState& b) override { return note("moved", b); }
    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    // Logged when the view is told its hold is over. onCancel then runs, if set, so a test can act
    // from inside the notification.
    CMouseEventResult onMouseCancel() override
    {
        log->push_back(name + " cancel");
        if (onCancel)
            onCancel();
        return kMouseEventHandled;
    }
    std::function<void()> onCancel;

private:
    CMouseEventResult note(const char* what, const CButtonState& b)
    {
        log->push_back(name + " " + what + " " + std::to_string(b.getButtonState()));
        return kMouseEventHandled;
    }
};

class Holds : public Dispatch, public ::testing::WithParamInterface<HoldCase> {};

// A view "a" inside a container, and a view "b" beside it: a right click on b during a's hold
// belongs to the hold all the same.
TEST_P(Holds, AHoldEndsOnlyWithItsOwnButton)
{
    // The panel sits at (50, 50), so a covers window x 100 to 200 and b covers x 300 to 400, both
    // over y 100 to 200. kA and kB are their centres, and kNowhere lies outside the panel.
    auto* panel = new CViewContainer(CRect(50, 50, 450, 250));
    frame->addView(panel);
    panel->addView(new ButtonProbe(CRect(50, 50, 150, 150), "a", &log));
    panel->addView(new ButtonProbe(CRect(250, 50, 350, 150), "b", &log));
    // Replays the case's events in order through the window.
    for (const Step& s : GetParam().steps) {
        switch (s.kind) {
        case Step::down:
            window->mouseDown(s.where, s.buttons);
            break;
        case Step::moved:
            window->mouseMoved(s.where, s.buttons);
            break;
        case Step::up:
            window->mouseUp(s.where, s.buttons);
            break;
        }
    }
    EXPECT_EQ(log, GetParam().log);
}

// Short names so the cases read as button combinations.
constexpr int32_t L = kLButton, R = kRButton, M = kMButton;
const CPoint kA(150, 150), kB(350, 150), kNowhere(600, 500);

// In each case the hold's view a gets every press, move and release of its own button, and other
// buttons' events reach no view. A second press of the held button, as in the lost-release case,
// first closes the hold with a's release and then goes to the view under it. A press naming no
// button still reaches a, and later moves carry their own buttons.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Holds,
    ::testing::Values(
        HoldCase{"right click inside a left hold",
                 {{Step::down, kA, L}, {Step::down, kB, R}, {Step::up, kB, R}, {Step::up, kB, L}},
                 {"a down 2", "a up 2"}},
        HoldCase{"right let go after the left",
                 {{Step::down, kA, L}, {Step::down, kA, R}, {Step::up, kA, L}, {Step::up, kA, R}, {Step::down, kB, L}},
                 {"a down 2", "a up 2", "b down 2"}},
        HoldCase{"moves carry the held button only",
                 {{Step::down, kA, L},
                  {Step::down, kA, R},
                  {Step::moved, kB, L | R},
                  {Step::up, kB, R},
                  {Step::moved, kNowhere, L},
                  {Step::up, kNowhere, L},
                  {Step::moved, kB, 0}},
                 {"a down 2", "a moved 2", "a moved 2", "a up 2", "b moved 0"}},
        HoldCase{
            "a right hold ignores the left button",
            {{Step::down, kA, R}, {Step::down, kB, L}, {Step::moved, kB, L | R}, {Step::up, kB, L}, {Step::up, kA, R}},
            {"a down 8", "a moved 8", "a up 8"}},
        HoldCase{"middle button inside a left hold",
                 {{Step::down, kA, L}, {Step::down, kB, M}, {Step::up, kB, M}, {Step::up, kA, L}},
                 {"a down 2", "a up 2"}},
        HoldCase{"a lost release ends the hold at the next press of its button",
                 {{Step::down, kA, L}, {Step::down, kB, L}, {Step::up, kB, L}},
                 {"a down 2", "a up 2", "b down 2", "b up 2"}},
        HoldCase{"a press that names no button leaves the moves' buttons alone",
                 {{Step::down, kA, 0}, {Step::moved, kB, L}, {Step::up, kB, 0}},
                 {"a down 0", "a moved 2", "a up 0"}}),
    [](const ::testing::TestParamInfo<HoldCase>& p) { return std::to_string(p.index); });

TEST_F(Dispatch, AHolderTakenOutOfTheTreeIsToldItsHoldIsOver)
{
    auto* panel = new CViewContainer(CRect(50, 50, 450, 250));
    frame->addView(panel);
    auto* a = new ButtonProbe(CRect(50, 50, 150, 150), "a", &log);
    panel->addView(a);
    // a starts a left hold.
    window->mouseDown(CPoint(150, 150), kLButton);
    // Removing the holder sends it a cancel, and the release that follows reaches no view.
    panel->removeView(a);
    window->mouseUp(CPoint(150, 150), kLButton);
    EXPECT_EQ(log, (std::vector<std::string>{"a down 2", "a cancel"}));

    // The whole panel goes: the view holding inside it hears of it, then nothing more.
    log.clear();
    auto* b = new ButtonProbe(CRect(50, 50, 150, 150), "b", &log);
    panel->addView(b);
    window->mouseDown(CPoint(150, 150), kLButton);
    frame->removeView(panel);
    window->mouseMoved(CPoint(160, 160), kLButton);
    window->mouseUp(CPoint(160, 160), kLButton);
    EXPECT_EQ(log, (std::vector<std::string>{"b down 2", "b cancel"}));

    // A holder that takes itself out while it hears of the cancel is gone once, not twice.
    log.clear();
    auto* panel2 = new CViewContainer(CRect(50, 50, 450, 250));
    frame->addView(panel2);
    auto* c = new ButtonProbe(CRect(50, 50, 150, 150), "c", &log);
    panel2->addView(c);
    // The cancel handler removes c again while the first removal is still under way. The checks
    // below expect one cancel and an empty panel.
    c->onCancel = [panel2, c] { panel2->removeView(c); };
    window->mouseDown(CPoint(150, 150), kLButton);
    panel2->removeView(c);
    EXPECT_EQ(panel2->getNbViews(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"c down 2", "c cancel"}));
}

TEST_F(Dispatch, ObserversDoNotSeeOtherButtonsDuringAHold)
{
    struct Observer : IMouseObserver {
        void onMouseEntered(CView*, CFrame*) override {}
        void onMouseExited(CView*, CFrame*) override {}
        CMouseEventResult onMouseDown(CFrame*, const CPoint&, const CButtonState& b) override
        {
            presses.push_back(b.getButtonState());
            return kMouseEventNotHandled;
        }
        std::vector<int32_t> presses;
    } observer;
    frame->registerMouseObserver(&observer);
    add(frame, CRect(100, 100, 200, 200), "a");
    // A left hold begins. The right press and release during it reach neither the observer nor a,
    // while the right click after the hold reaches both.
    window->mouseDown(CPoint(150, 150), kLButton);
    window->mouseDown(CPoint(150, 150), kRButton);
    window->mouseUp(CPoint(150, 150), kRButton);
    window->mouseUp(CPoint(150, 150), kLButton);
    window->click(CPoint(150, 150), kRButton);
    frame->unregisterMouseObserver(&observer);
    EXPECT_EQ(observer.presses, (std::vector<int32_t>{kLButton, kRButton}));
    EXPECT_EQ(log, (std::vector<std::string>{"a entered", "a down", "a up", "a down", "a up"}));
}

TEST_F(Dispatch, NestedContainersGiveChildCoordinatesAndEnterExitInOrder)
{
    // Points here are in parent coordinates. The leaf's parent inner sits at (120, 80) in the
    // window, so window (135, 105) reaches the leaf as (15, 25).
    auto* outer = new CViewContainer(CRect(100, 50, 500, 450));
    frame->addView(outer);
    auto* inner = new CViewContainer(CRect(20, 30, 220, 230));
    outer->addView(inner);
    Probe* leaf = add(inner, CRect(10, 10, 60, 60), "leaf");
    Probe* sibling = add(outer, CRect(300, 300, 350, 350), "sibling");

    window->mouseMoved(CPoint(100 + 20 + 15, 50 + 30 + 25));
    EXPECT_EQ(leaf->lastPoint, CPoint(15, 25));
    // The press at (140, 110) is (20, 30) in inner, and the leaf captures it.
    window->mouseDown(CPoint(140, 110));
    EXPECT_EQ(leaf->lastPoint, CPoint(20, 30));
    // The capture follows the pointer outside the view, and outside the window.
    window->mouseMoved(CPoint(-100, -100), kLButton);
    // (-100, -100) minus inner's window origin (120, 80) gives (-220, -180). Captured points are
    // converted this way even outside the window.
    EXPECT_EQ(leaf->lastPoint, CPoint(-220, -180));
    window->mouseUp(CPoint(-100, -100));

    log.clear();
    // (405, 355) minus outer's origin (100, 50) is (305, 305), inside sibling.
    window->mouseMoved(CPoint(405, 355));
    EXPECT_EQ(sibling->lastPoint, CPoint(305, 305));
    // The pointer leaving the window ends with an exit for the view under it.
    window->mouseExited();
    EXPECT_EQ(log, (std::vector<std::string>{"sibling entered", "sibling moved", "sibling exited"}));
}

TEST_F(Dispatch, ObserversSeeThePressFirstAndMayConsumeIt)
{
    struct Observer : IMouseObserver {
        void onMouseEntered(CView* v, CFrame*) override { entered.push_back(v); }
        void onMouseExited(CView* v, CFrame*) override { exited.push_back(v); }
        CMouseEventResult onMouseDown(CFrame*, const CPoint& where, const CButtonState&) override
        {
            log->push_back("observer down");
            point = where;
            return answer;
        }
        CMouseEventResult onMouseMoved(CFrame*, const CPoint&, const CButtonState&) override
        {
            log->push_back("observer moved");
            return answer;
        }
        std::vector<std::string>* log;
        CMouseEventResult answer = kMouseEventNotHandled;
        CPoint point;
        std::vector<CView*> entered, exited;
    } observer;
    observer.log = &log;
    frame->registerMouseObserver(&observer);
    Probe* a = add(frame, CRect(100, 100, 200, 200), "a");
    // At zoom 2, window (300, 300) is frame (150, 150), the centre of a.
    frame->setZoom(2);

    window->click(CPoint(300, 300));
    // a's enter comes before the observer's press. a still gets the press and release because the
    // observer answers not handled.
    EXPECT_EQ(log, (std::vector<std::string>{"a entered", "observer down", "a down", "a up"}));
    EXPECT_EQ(observer.point, CPoint(150, 150)) << "observers get frame coordinates at 100 %";
    EXPECT_EQ(observer.entered, std::vector<CView*>{a});

    log.clear();
    // Not implemented also passes the move on to a after the observer.
    observer.answer = kMouseEventNotImplemented;
    window->mouseMoved(CPoint(310, 310));
    EXPECT_EQ(log, (std::vector<std::string>{"observer moved", "a moved"}));

    log.clear();
    // With this answer the observer keeps the click and the move, and a gets neither.
    observer.answer = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    window->click(CPoint(300, 300));
    window->mouseMoved(CPoint(320, 320));
    EXPECT_EQ(log, (std::vector<std::string>{"observer down", "observer moved"}));
    window->mouseExited();
    // Leaving the window reports a to the observer as exited.
    EXPECT_EQ(observer.exited, std::vector<CView*>{a});
    frame->unregisterMouseObserver(&observer);
}

TEST_F(Dispatch, WheelAndDoubleClickReachTheViewWithModifiers)
{
    // Same rect as below, so above is on top.
    Probe* below = add(frame, CRect(100, 100, 200, 200), "below");
    Probe* above = add(frame, CRect(100, 100, 200, 200), "above");
    above->wheelAnswer = false;
    // A wheel event the top view leaves unused goes on to the view beneath.
    EXPECT_TRUE(window->wheel(CPoint(110, 110), -2.5f, kShift));
    EXPECT_EQ(log, (std::vector<std::string>{"above wheel", "below wheel"}));
    // below receives the distance and the shift modifier unchanged.
    EXPECT_FLOAT_EQ(below->lastDistance, -2.5f);
    EXPECT_EQ(below->lastButtons.getModifierState(), kShift);

    std::vector<CButtonState> presses;
    struct : IMouseObserver {
        void onMouseEntered(CView*, CFrame*) override {}
        void onMouseExited(CView*, CFrame*) override {}
        CMouseEventResult onMouseDown(CFrame*, const CPoint&, const CButtonState& b) override
        {
            presses->push_back(b);
            return kMouseEventNotHandled;
        }
        std::vector<CButtonState>* presses;
    } watcher;
    watcher.presses = &presses;
    frame->registerMouseObserver(&watcher);
    // A double click gives the observer two presses. The first is a plain press, and the second is
    // flagged as a double click carrying the right button and control.
    window->doubleClick(CPoint(110, 110), CButtonState(kRButton | kControl));
    frame->unregisterMouseObserver(&watcher);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_FALSE(presses[0].isDoubleClick());
    // above is checked only for the double-click flag or the right-button flag, either one.
    EXPECT_TRUE(above->lastButtons.isDoubleClick() || above->lastButtons.isRightButton());
    EXPECT_TRUE(presses[1].isDoubleClick());
    EXPECT_TRUE(presses[1].isRightButton());
    EXPECT_EQ(presses[1].getModifierState(), kControl);
}

struct ZoomCase {
    double zoom;
    double screenScale;
};

void PrintTo(const ZoomCase& c, std::ostream* os)
{
    *os << "zoom " << c.zoom << " screen " << c.screenScale;
}

class Zoomed : public Dispatch, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(Zoomed, PointsReachViewsInPixelsOfTheFullSizeView)
{
    const ZoomCase c = GetParam();
    auto* panel = new CViewContainer(CRect(0, 330, 910, 610));
    frame->addView(panel);
    Probe* key = add(panel, CRect(182, 43, 208, 253), "key");
    frame->setZoom(c.zoom);
    window->setScaleFactor(c.screenScale);
    // s is the total scale from 100 % frame pixels to window pixels, such as 1.5 x 2 = 3.
    double s = c.zoom * c.screenScale;
    CRect size;
    window->getSize(size);
    // The window size is rounded to whole pixels: at zoom 0.75, 682.5 x 457.5 rounds half away
    // from zero to 683 x 458. The frame width is 910 x zoom, unrounded.
    EXPECT_EQ(size, CRect(0, 0, std::round(910 * s), std::round(610 * s)));
    EXPECT_EQ(frame->getWidth(), 910 * c.zoom);

    // A point inside the key, given in window pixels.
    CPoint inView(187, 330 + 50);
    // The panel starts at y = 330, so (187, 380) reaches the key as (187, 50) at every scale. The
    // 1e-9 tolerance allows for floating-point error from the scaling.
    window->mouseDown(CPoint(inView.x * s, inView.y * s));
    EXPECT_NEAR(key->lastPoint.x, 187, 1e-9);
    EXPECT_NEAR(key->lastPoint.y, 50, 1e-9);
    // Captured by the key, the move to (300, 400) arrives as (300, 70), outside the key's rect.
    window->mouseMoved(CPoint(300 * s, 400 * s), kLButton);
    EXPECT_NEAR(key->lastPoint.x, 300, 1e-9);
    EXPECT_NEAR(key->lastPoint.y, 70, 1e-9);
    window->mouseUp(CPoint(300 * s, 400 * s));
    // (190, 500) is (190, 170) in the panel, inside the key, which handles the wheel.
    EXPECT_TRUE(window->wheel(CPoint(190 * s, 500 * s), 1));
    EXPECT_NEAR(key->lastPoint.x, 190, 1e-9);
    EXPECT_NEAR(key->lastPoint.y, 170, 1e-9);
}

// Zooms below, at and above 100 %, and screen scales that combine with them, including a pair
// whose product is 1.
INSTANTIATE_TEST_SUITE_P(Zooms, Zoomed,
                         ::testing::Values(ZoomCase{0.75, 1}, ZoomCase{1, 1}, ZoomCase{1.5, 1}, ZoomCase{2, 1},
                                           ZoomCase{1.5, 2}, ZoomCase{0.8, 1.25}));

// Calls beginEdit and endEdit more than once per gesture. The test expects the editor and the
// listener to see a single begin and end.
class EditedControl : public CControl {
public:
    using CControl::CControl;
    void draw(CDrawContext*) override {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        beginEdit();
        beginEdit(); // a nested begin must not start a second gesture
        setValue(0.7f);
        valueChanged();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override
    {
        endEdit();
        endEdit();
        endEdit(); // one too many: ignored
        return kMouseEventHandled;
    }
};

TEST_F(Dispatch, ControlEditsReachTheEditorThroughTheFrameOnce)
{
    struct Listener : IControlListener {
        void valueChanged(CControl* c) override { log.push_back("value " + std::to_string(c->getValue())); }
        void controlBeginEdit(CControl*) override { log.push_back("listener begin"); }
        void controlEndEdit(CControl*) override { log.push_back("listener end"); }
        std::vector<std::string> log;
    } listener;
    // Tag 23 is what the fixture's editor records with each edit.
    frame->addView(new EditedControl(CRect(10, 10, 50, 50), &listener, 23));
    window->click(CPoint(20, 20));
    // The editor sees one begin and one end despite the repeated calls.
    EXPECT_EQ(editor.edits, (std::vector<std::string>{"begin 23", "end 23"}));
    // The listener also sees each edit once, with the value as std::to_string formats a float.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"listener begin", "value 0.700000", "listener end"}));
}

} // namespace
