// Every control that takes the mouse, held with the left button while another button is pressed
// and let go: the hold goes on as if the other button had never been touched, ends at the left
// release, and leaves nothing open behind it (no gesture, no note, no drag). A window that
// closes during a hold ends it too.
#include "Button.h"
#include "CCheckBox.h"
#include "ControlsFixture.h"
#include "DropDown.h"
#include "HeadlessClock.h"
#include "Keyboard.h"
#include "Knob.h"
#include "MiniSlider.h"
#include "PatternSelector3.h"
#include "PushButton.h"
#include "SpinBox.h"
#include "StepBoxes.h"
#include "Switch2.h"

#include <functional>

using namespace brakmor::test;

namespace {

using Log = std::vector<std::string>;

// Handed by value to each maker; the owner is a reference, so the callbacks' captured logs write
// into the fixture's one log.
struct Parts {
    CFrame* frame;
    RecordingOwner& owner;
};

struct HoldCase {
    const char* name;
    std::function<void(Parts)> make; // adds the control, logging all it reports
    CPoint at;                       // where the hold begins
    CPoint to;                       // where it ends
};

// Button with tag 22 at 10 to 30. Its right-click callback logs "right 22", so a right press that
// reached the button during a hold would change the log.
void addLoggedButton(Parts p, bool toggle)
{
    auto* b = new Button(CRect(10, 10, 30, 30), &p.owner, 22);
    if (toggle)
        b->setToggle(true);
    b->setRightClickCallback(
        [&log = p.owner.log](int32_t tag, CPoint&) { log.push_back("right " + std::to_string(tag)); });
    p.frame->addView(b);
}

// Logs each step-box report as "<name> <id> <index>" through callEntry, then adds the box to the
// frame.
void addLoggedStepBox(Parts p, StepBox* box, const char* name)
{
    box->setCallback(
        [&log = p.owner.log, name](int32_t id, int32_t i) { log.push_back(callEntry(name, id, float(i))); });
    p.frame->addView(box);
}

// Lets gtest print a failing case by its name.
void PrintTo(const HoldCase& c, std::ostream* os)
{
    *os << c.name;
}

// What the other button does during the hold.
enum class Other { none, rightClickInside, rightHeldPastTheRelease, middleClickInside };

class Holds : public ControlsTest, public ::testing::WithParamInterface<HoldCase> {
protected:
    // A hold from `at` to `to` with the other button's part in it, some time passing at each
    // step (for the spin box's repeat), then hovering, a plain drag and hovering again.
    Log run(Other other)
    {
        // Each run opens a fresh frame, closing the earlier one, so every run starts from the same
        // state. takeLog then drops whatever the control reported while it was set up.
        openFrame(CRect(0, 0, 910, 610));
        GetParam().make(Parts{frame, owner});
        takeLog();
        const CPoint at = GetParam().at;
        const CPoint to = GetParam().to;
        const CPoint mid((at.x + to.x) / 2, (at.y + to.y) / 2);
        // The middle-click case uses the middle button; every other case uses the right one.
        const CButtonState otherButton = other == Other::middleClickInside ? kMButton : kRButton;
        const CButtonState both(kLButton | otherButton);
        // Advances the headless clock by 150 ms, so timers such as the spin box's repeat fire at
        // the same points in every run.
        auto wait = [] { VSTGUI::HeadlessClock::advance(150); };

        // The same moves and waits in every run; only the other button's part differs.
        const bool pressesOther = other != Other::none;
        // The other button either goes up inside the hold, before the left release, or stays down
        // until after it; otherDown marks the second case.
        const bool releasesInside = other == Other::rightClickInside || other == Other::middleClickInside;
        window->mouseDown(at, kLButton);
        wait();
        window->mouseMoved(mid, kLButton);
        wait();
        if (pressesOther)
            window->mouseDown(mid, otherButton);
        window->mouseMoved(to, pressesOther ? both : CButtonState(kLButton));
        wait();
        if (releasesInside)
            window->mouseUp(to, otherButton);
        const bool otherDown = pressesOther && !releasesInside;
        window->mouseMoved(to, otherDown ? both : CButtonState(kLButton));
        wait();
        window->mouseUp(to, kLButton);
        if (otherDown)
            window->mouseUp(to, otherButton);
        // A long wait lets every pending timer finish before the after-hold part.
        VSTGUI::HeadlessClock::advance(3000);

        // Afterwards the mouse belongs to no one: hovering does nothing, a new drag is whole.
        window->mouseMoved(at);
        window->mouseMoved(to);
        window->drag(at, to, 4);
        window->mouseMoved(mid);
        window->mouseMoved(at);
        VSTGUI::HeadlessClock::advance(3000);
        Log log = takeLog();
        frame->close();
        frame = nullptr;
        return log;
    }
};

// rfind(prefix, 0) == 0 is a starts-with test, so "begin 7" counts for "begin".
int count(const Log& log, const std::string& prefix)
{
    int n = 0;
    for (const auto& e : log)
        n += e.rfind(prefix, 0) == 0;
    return n;
}

// The run without another button is the reference log; each of the three other cases must match it
// exactly. Gesture begins must equal ends, and MIDI status 144 (note on) entries must equal status
// 128 (note off) entries.
TEST_P(Holds, AnotherButtonDuringTheHoldChangesNothing)
{
    const Log plain = run(Other::none);
    for (Other other : {Other::rightClickInside, Other::rightHeldPastTheRelease, Other::middleClickInside}) {
        SCOPED_TRACE(int(other));
        const Log log = run(other);
        EXPECT_EQ(log, plain);
        EXPECT_EQ(count(log, "begin"), count(log, "end"));
        EXPECT_EQ(count(log, "midi 144"), count(log, "midi 128"));
    }
}

// The window is closed mid-hold, after a press and a move. Gestures and notes must still be
// balanced, and no headless timer may be left running.
TEST_P(Holds, ClosingTheWindowDuringTheHoldEndsIt)
{
    openFrame(CRect(0, 0, 910, 610));
    GetParam().make(Parts{frame, owner});
    takeLog();
    const CPoint at = GetParam().at;
    const CPoint to = GetParam().to;
    window->mouseDown(at, kLButton);
    VSTGUI::HeadlessClock::advance(150);
    window->mouseMoved(CPoint((at.x + to.x) / 2, (at.y + to.y) / 2), kLButton);
    VSTGUI::HeadlessClock::advance(150);
    frame->close();
    frame = nullptr;
    const Log log = takeLog();
    EXPECT_EQ(count(log, "begin"), count(log, "end"));
    EXPECT_EQ(count(log, "midi 144"), count(log, "midi 128"));
    EXPECT_EQ(VSTGUI::HeadlessClock::runningTimers(), 0u);
}

// A w x h bitmap whose paint does nothing, so it stays transparent; it is used only to size the
// keys.
CBitmap* keyBitmap(int w, int h)
{
    return makeBitmap(w, h, [=](cairo_t*) {});
}

INSTANTIATE_TEST_SUITE_P(
    EveryControl, Holds,
    ::testing::Values(
        HoldCase{"knob",
                 [](Parts p) {
                     // Starts at 0.5, so the upward hold from the centre at y 132 to the top at
                     // 100 has room to change the value.
                     auto* k = new Knob(CRect(100, 100, 164, 164), &p.owner, 7, nullptr);
                     k->setValue(0.5f);
                     p.frame->addView(k);
                 },
                 CPoint(132, 132), CPoint(132, 100)},
        HoldCase{"spin box",
                 [](Parts p) {
                     // The hold moves only 2 pixels, so the waits in run, rather than the
                     // distance, drive what the spin box does.
                     auto* b = new SpinBox(CRect(766, 30, 818, 54), &p.owner, 27, 0);
                     b->setMaxNumber(999);
                     b->setValue(0.5f);
                     p.frame->addView(b);
                 },
                 CPoint(790, 34), CPoint(790, 36)},
        HoldCase{"keyboard",
                 [](Parts p) {
                     CBitmap* white = keyBitmap(26, 300);
                     CBitmap* black = keyBitmap(16, 200);
                     // The hold from x 13 to 100 slides across several 26-pixel white keys along
                     // the row at y 440.
                     p.frame->addView(new Keyboard(CRect(0, 300, 910, 450), &p.owner, &p.owner, white, black));
                     white->forget();
                     black->forget();
                 },
                 CPoint(13, 440), CPoint(100, 440)},
        HoldCase{"momentary button", [](Parts p) { addLoggedButton(p, false); }, CPoint(20, 20), CPoint(25, 25)},
        HoldCase{"toggle button", [](Parts p) { addLoggedButton(p, true); }, CPoint(20, 20), CPoint(25, 25)},
        HoldCase{"push button",
                 [](Parts p) {
                     // A toggling push button whose value, press and right-click callbacks all
                     // write to the log.
                     auto* b = new PushButton(CRect(50, 50, 70, 70), 3);
                     b->setToggle(true);
                     Log& log = p.owner.log;
                     b->setValueCallback([&log](int32_t i, float v) { log.push_back(callEntry("cb", i, v)); });
                     b->setPressCallback([&log] { log.push_back("press"); });
                     b->setRightClickCallback(
                         [&log](int32_t i, CPoint&) { log.push_back("right " + std::to_string(i)); });
                     p.frame->addView(b);
                 },
                 CPoint(60, 60), CPoint(65, 65)},
        HoldCase{"mini slider",
                 [](Parts p) {
                     // Logs the slider's value at each report, so each value it passes through
                     // during the hold is compared.
                     auto* s = new MiniSlider(CRect(100, 516, 190, 526), &p.owner, 5);
                     s->setCallback(
                         [&log = p.owner.log](MiniSlider* m) { log.push_back(callEntry("slider", 5, m->getValue())); });
                     p.frame->addView(s);
                 },
                 CPoint(110, 521), CPoint(170, 521)},
        HoldCase{"sync switch", [](Parts p) { p.frame->addView(new Switch2(CRect(653, 8, 673, 68), &p.owner)); },
                 CPoint(663, 10), CPoint(663, 60)},
        HoldCase{"note box",
                 [](Parts p) {
                     // Note 30 at step 4; the hold drags from the box's centre at y 414 up to y
                     // 330, above it.
                     auto* b = new Notebox(CRect(71, 401, 113, 427), 4);
                     b->setNote(30);
                     addLoggedStepBox(p, b, "note");
                 },
                 CPoint(92, 414), CPoint(92, 330)},
        HoldCase{"octave box",
                 [](Parts p) {
                     auto* b = new OctaveBox(CRect(71, 433, 113, 459), 4);
                     b->setOctave(2);
                     addLoggedStepBox(p, b, "octave");
                 },
                 CPoint(92, 446), CPoint(92, 500)},
        HoldCase{"pattern selector",
                 [](Parts p) {
                     auto* s = new PatternSelector3(CRect(32, 112, 156, 204), &p.owner);
                     s->setRightClickCallback([&log = p.owner.log](int32_t pattern, CPoint&) {
                         log.push_back("right " + std::to_string(pattern));
                     });
                     p.frame->addView(s);
                 },
                 CPoint(47, 157), CPoint(49, 159)},
        HoldCase{"check box",
                 [](Parts p) { p.frame->addView(new CCheckBox(CRect(600, 300, 760, 324), &p.owner, 3, "Random")); },
                 CPoint(608, 312), CPoint(700, 312)},
        HoldCase{"drop-down list",
                 [](Parts p) {
                     // The hold starts on the box and ends at y 270, below the closed box's bottom
                     // at 220, over where the open list's rows would lie.
                     auto* d = new DropDown(CRect(600, 200, 700, 220), &p.owner, 11);
                     for (const char* e : {"Free", "1 Step", "1 BEAT", "1 BAR", "AUTO"})
                         d->addEntry(e);
                     p.frame->addView(d);
                 },
                 CPoint(650, 210), CPoint(650, 270)}),
    [](const ::testing::TestParamInfo<HoldCase>& p) {
        // Spaces and hyphens become underscores, since gtest test names may hold only letters,
        // digits and underscores.
        std::string name = p.param.name;
        for (char& c : name)
            if (c == ' ' || c == '-')
                c = '_';
        return name;
    });

} // namespace
