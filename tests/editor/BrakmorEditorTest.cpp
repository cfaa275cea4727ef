/*
 * Runs the whole editor on the headless frame against a recording link, and checks what each user
 * action sends, how patterns, rests and pages are shown, how the play mode follows the sync type
 * at a refresh, the randomisers' draws, reopening, the rendered picture, and every view of the
 * main view. Tests reach controls through parts() or EditorParts and compare link->log, a list of
 * message strings, with exact expected lists. The layout test builds its expected lines with
 * Layout from the parameter values the link holds, then compares them in creation order with
 * describe() of each child of the main view.
 */
#include "EditorFixture.h"

#include "Button.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "Displays.h"
#include "DropDown.h"
#include "Keyboard.h"
#include "Knob.h"
#include "MiniSlider.h"
#include "PatternBrowserMenu.h"
#include "PatternSelector3.h"
#include "PushButton.h"
#include "SpinBox.h"
#include "StepBoxes.h"
#include "Switch2.h"

#include <functional>

namespace brakmor::test {
namespace {

using namespace VSTGUI;

// Makes the directory with a shell mkdir -p, the name in single quotes, and fails the test if the
// command does not return 0. The returned path joins the directory and the name with a slash.
std::string testOutput(const std::string& name)
{
    std::string dir = BRAKMOR_TEST_OUTPUT;
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir + "/" + name;
}

// One row of the action table: a label for the trace, the action run on the editor, frame and
// link, and the complete log it must leave.
struct ActionCase {
    const char* name;
    std::function<void(BrakmorEditor&, HeadlessFrame&, RecordingLink&)> act;
    std::vector<std::string> expected;
};

TEST_F(EditorTest, EachUserActionSendsExactlyItsMessageOrEdit)
{
    // In a freshly opened editor step 2 shows note index 0, so switching it on sends 0 + 1. Notes
    // go out one above the index the note box holds.
    const std::vector<ActionCase> cases = {
        {"step on sends the note shown plus one",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(EditorParts(e).stepButton(2))); },
         {"binary SetStep 2 1"}},
        {"step off sends zero",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             // Marks step 2 on without sending a message, so the click turns it off.
             EditorParts(e).stepButton(2)->setValue(1.f);
             w.click(centre(EditorParts(e).stepButton(2)));
         },
         {"binary SetStep 2 0"}},
        {"slide",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(EditorParts(e).slideButton(5))); },
         {"binary SetSlide 5 1"}},
        {"accent",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(EditorParts(e).accentButton(15))); },
         {"binary SetAccent 15 1"}},
        {"note of a step that is on",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) {
             // Step 1 is on, so note index 30 is sent as 31. For a step that is off, the next case
             // expects nothing.
             EditorParts(e).stepButton(1)->setValue(1.f);
             e.onNoteChanged(1, 30);
         },
         {"binary SetNote 1 31"}},
        {"note of a step that is off sends nothing",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.onNoteChanged(1, 30); },
         {}},
        {"octave up moves the note one octave",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) {
             EditorParts(e).stepButton(4)->setValue(1.f);
             EditorParts(e).noteBox(4)->setNote(12);
             // Note 12 moved up one octave is 24, sent plus one as 25.
             e.onOctaveChanged(4, 3);
         },
         {"binary SetNote 4 25"}},
        {"fine tune",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) {
             // Fine tune, fine time and pan send their lane first (0, 1 and 2 in these cases),
             // then the column, then the slider's value.
             e.onFineTuneChanged(EditorParts(e).fineTuneSlider(3));
         },
         {"binary SetFineTune 0 3 0.50"}},
        {"fine time",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) {
             e.onFineTimeChanged(EditorParts(e).fineTimeSlider(3));
         },
         {"binary SetFineTime 1 3 0.50"}},
        {"pan",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.onPanChanged(EditorParts(e).panSlider(3)); },
         {"binary SetPan 2 3 0.50"}},
        {"lane buttons",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             // Rows 0 to 7 in order, each row's random button and then its clear button, giving
             // the sixteen entries below in lane order.
             for (size_t r = 0; r < 8; ++r) {
                 w.click(centre(EditorParts(e).laneRandomButton(r)));
                 w.click(centre(EditorParts(e).laneClearButton(r)));
             }
         },
         {"float RandomAccent 1.00", "float ClearAccent 1.00", "float RandomSlide 1.00", "float ClearSlide 1.00",
          "float RandomNote 1.00", "float ClearNote 1.00", "float RandomOctave 1.00", "float ClearOctave 1.00",
          "float RandomStep 1.00", "float ClearStep 1.00", "float RandomFineTune 1.00", "float ClearFineTune 1.00",
          "float RandomFineTime 1.00", "float ClearFineTime 1.00", "float RandomPan 1.00", "float ClearPan 1.00"}},
        {"pattern commands",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             // Each pattern command goes out as an int message carrying -1.
             for (PushButton* b :
                  {EditorParts(e).clearButton(), EditorParts(e).copyButton(), EditorParts(e).pasteButton(),
                   EditorParts(e).transposeDownButton(), EditorParts(e).transposeUpButton(),
                   EditorParts(e).shiftLeftButton(), EditorParts(e).shiftRightButton()})
                 w.click(centre(b));
         },
         {"int clear -1", "int copy -1", "int paste -1", "int transposedown -1", "int transposeup -1",
          "int shiftleft -1", "int shiftright -1"}},
        {"RANDOM with no parameter flags sends only random",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(EditorParts(e).randomButton())); },
         {"int random -1"}},
        {"play and stop in Internal",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             w.click(centre(EditorParts(e).playButton()));
             w.click(centre(EditorParts(e).stopButton()));
         },
         {"float play 1.00", "float stop 1.00"}},
        {"play does nothing in HostSync",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink& l) {
             // A sync type of 0 is HOST SYNC, the first of the four positions; play and stop send
             // nothing there.
             l.params[kSyncType] = 0.0;
             e.onPlay();
             e.onStop();
         },
         {}},
        {"keyboard key",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.sendMidiFromUI(144, 48, 100); },
         {"binary midiFromUI 144 48 100"}},
        {"random flags",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.sendRandomFlags(7); },
         {"int SetRandomFlags 7"}},
        {"page button while EDIT is on asks for the pattern",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             // With EDIT on, the page button requests the pattern rather than only switching the
             // display.
             w.click(centre(EditorParts(e).editButton()));
             w.click(centre(EditorParts(e).pageButton(2)));
         },
         {"binary needUpdateDisplay (1 bytes)"}},
        {"page button while EDIT is off does nothing",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(EditorParts(e).pageButton(2))); },
         {}},
        {"a knob drag is one gesture",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             const CPoint c = centre(EditorParts(e).soundKnob(1));
             // Dragging one knob gives one begin, param, end triple for its tag, 3.
             w.drag(c, CPoint(c.x, c.y - 20), 1);
         },
         {"begin 3", "param 3 0.16", "end 3"}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on a freshly reopened editor, so an EDIT state, a step or a sync type set
        // by one case does not carry into the next.
        editor->close();
        openEditor();
        c.act(*editor, *window, *link);
        EXPECT_EQ(link->log, c.expected);
    }
}

TEST_F(EditorTest, PageTwoOfALengthTwentyPatternShowsFourLiveColumnsAndEditsStepNineteen)
{
    window->click(centre(parts().editButton()));
    // pageButton(1) is the second page, steps 17 to 32 counting from one.
    window->click(centre(parts().pageButton(1)));
    ASSERT_EQ(editor->getPage(), 1);
    // A 20-step pattern has steps 16 to 19 (counting from zero) on page two, in columns 0 to 3.
    editor->updatePatternDisplay(pattern(20, 1));
    EXPECT_EQ(editor->getPage(), 1) << "EDIT keeps the page";
    for (size_t c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        const bool live = c < 4;
        // Columns past the pattern's end are disabled and blank, and their pan sliders sit at the
        // middle, 0.5.
        EXPECT_EQ(parts().stepButton(c)->isDisabled(), !live);
        EXPECT_EQ(parts().noteBox(c)->isDisabled(), !live);
        EXPECT_EQ(parts().noteBox(c)->isBlank(), !live);
        EXPECT_EQ(parts().octaveBox(c)->isBlank(), !live);
        EXPECT_EQ(parts().stepButton(c)->getIsOn(), live);
        if (!live) {
            EXPECT_FLOAT_EQ(parts().panSlider(c)->getValue(), 0.5f);
        }
    }
    link->log.clear();
    // Column 3 on page two is step 16 + 3 = 19, which was on, so the click switches it off. Column
    // 5 is past the end and sends nothing.
    window->click(centre(parts().stepButton(3)));
    window->click(centre(parts().stepButton(5)));
    EXPECT_EQ(link->log, std::vector<std::string>{"binary SetStep 19 0"}) << "a disabled column sends nothing";
}

// A rest shows the note it comes back with: its own remembered note, not whatever the
// column showed before; a note the user picks on it stays until the step is switched on.
TEST_F(EditorTest, ARestShowsItsOwnRememberedNoteAndSwitchingItOnSendsIt)
{
    // Note values in a message are one above the index the note box shows, so a rest's lastNote of
    // 12 shows as index 11 in octave 0, and 60 shows as 59 in octave 4.
    PatternMessage first = pattern(16);
    first.index = 0;
    first.steps[13].note = 0;
    first.steps[13].lastNote = 12; // B- -2
    first.steps[2].note = 0;
    first.steps[2].lastNote = 60;
    PatternMessage second = pattern(16);
    second.index = 1;
    second.steps[13].note = 20; // G- -1
    second.steps[2].note = 0;
    second.steps[2].lastNote = 60; // the same remembered note in another pattern
    // The note box holds the full index 0..59, and the octave box shows that index divided by
    // twelve, e.g. 47 / 12 = 3.
    auto shown = [&](size_t c) { return std::pair{parts().noteBox(c)->getNote(), parts().octaveBox(c)->getOctave()}; };

    editor->updatePatternDisplay(second);
    // In the second pattern step 13 is a note, 20, so the column shows 19 in octave 1.
    EXPECT_EQ(shown(13), std::pair(19, 1));
    editor->updatePatternDisplay(first);
    // The first pattern's rest then shows its own lastNote 12 as 11, not the 19 left from before,
    // and both boxes are dimmed.
    EXPECT_EQ(shown(13), std::pair(11, 0));
    EXPECT_TRUE(parts().noteBox(13)->isDimmed());
    EXPECT_TRUE(parts().octaveBox(13)->isDimmed());
    EXPECT_EQ(shown(2), std::pair(59, 4));

    // Picked on the rest by the wheel: nothing is sent, and the pattern's next news keep it.
    window->wheel(centre(parts().noteBox(13)), -1.f);
    window->wheel(centre(parts().octaveBox(2)), -1.f);
    EXPECT_TRUE(link->log.empty());
    // Sending the same pattern again keeps the picked notes.
    editor->updatePatternDisplay(first);
    EXPECT_EQ(shown(13), std::pair(10, 0));
    EXPECT_EQ(shown(2), std::pair(47, 3));
    // Another pattern, and back: each rest shows its own note again.
    editor->updatePatternDisplay(second);
    EXPECT_EQ(shown(2), std::pair(59, 4));
    editor->updatePatternDisplay(first);
    // Back in the first pattern, the pick on step 13 is gone and its lastNote shows.
    EXPECT_EQ(shown(13), std::pair(11, 0));

    window->click(centre(parts().stepButton(13)));
    // Switching the rest on sends its remembered value, 12, and undims the column.
    EXPECT_EQ(link->log, std::vector<std::string>{"binary SetStep 13 12"});
    EXPECT_FALSE(parts().noteBox(13)->isDimmed());

    // On the second page the column shows step 18's own remembered note, not the note
    // picked on step 2, although both steps remember the same.
    window->wheel(centre(parts().noteBox(2)), -1.f);
    // A pick on column 2 of page one, which is step 2 of the pattern.
    EXPECT_EQ(shown(2), std::pair(58, 4));
    first.steps[18].note = 0;
    first.steps[18].lastNote = 60;
    first.length = 32;
    window->click(centre(parts().editButton()));
    window->click(centre(parts().pageButton(1)));
    // With EDIT on and page two shown, column 2 is step 18, whose own lastNote 60 shows as 59 in
    // octave 4.
    editor->updatePatternDisplay(first);
    EXPECT_EQ(shown(2), std::pair(59, 4));

    // A reopened editor's new boxes show the rests' notes as well.
    for (int i = 0; i < 2; ++i) {
        editor->close();
        openEditor();
        editor->updatePatternDisplay(first);
        EXPECT_EQ(shown(2), std::pair(59, 4)) << i;
    }
}

TEST_F(EditorTest, ThePageFollowsThePlayingStepUnlessEditIsOn)
{
    // Playing step 40 lands on the third page, index 2, at column 7: counting steps from one, 40 -
    // 32 - 1 = 7.
    editor->updatePatternDisplay(pattern(64, 40));
    EXPECT_EQ(editor->getPage(), 2);
    EXPECT_TRUE(parts().pageButton(2)->getIsOn());
    EXPECT_EQ(parts().ledChaser()->getPosition(), 7);
    // The columns are filled from the page switched to, not the one shown before.
    PatternMessage m = pattern(64, 40);
    // Step 37 is column 5 of page 2.
    m.steps[32 + 5].note = 0;
    editor->updatePatternDisplay(m);
    EXPECT_FALSE(parts().stepButton(5)->getIsOn());
    EXPECT_TRUE(parts().noteBox(5)->isDimmed());

    editor->updatePatternDisplay(pattern(64, 0));
    EXPECT_EQ(editor->getPage(), 0) << "no playing step yet counts as the first";
    EXPECT_EQ(parts().ledChaser()->getPosition(), 0);
}

TEST_F(EditorTest, RandomisersDrawAsTheDesignSays)
{
    std::vector<int> draws;
    size_t next = 0;
    // The first function yields each draw and the second is handed the seed. Here the queued draws
    // are handed out in order, and next is reset before each randomiser.
    editor->setRandomSource([&] { return draws[next++]; }, [](uint32_t seed) { std::srand(seed); });
    // Scales a fraction to 0..32767 with rounding: 0.5 gives 16383.5 + 0.5, that is 16384.
    auto r = [](double fraction) { return int(fraction * 32767.0 + 0.5); };

    // Three draws feed the distortion. A first draw of 0.925 puts parameter 23 at 1.00, while
    // 0.915 below gives 0.91.
    draws = {r(0.925), r(0.5), r(0.5)};
    next = 0;
    editor->randomizeDisto();
    EXPECT_EQ(link->log,
              (std::vector<std::string>{"param 22 1.00", "param 23 1.00", "param 24 0.50", "param 25 0.50"}));
    link->log.clear();
    draws = {r(0.915), r(0.5), r(0.5)};
    next = 0;
    editor->randomizeDisto();
    EXPECT_EQ(link->log[1], "param 23 0.91");

    link->log.clear();
    // Six draws give the delay's seven parameter messages, in the order listed.
    draws = {r(1.0), r(0.0), r(0.055), r(1.0), r(0.5), r(0.0)};
    next = 0;
    editor->randomizeDelay();
    EXPECT_EQ(link->log, (std::vector<std::string>{"param 15 1.00", "param 16 1.00", "param 17 0.00", "param 19 0.15",
                                                   "param 20 0.97", "param 18 0.50", "param 21 0.30"}));

    // The sound's draws repeat under one seed.
    editor->setRandomSource([] { return std::rand(); }, [](uint32_t) { std::srand(1234); });
    link->log.clear();
    editor->randomizeSynthParams();
    const auto first = link->log;
    link->log.clear();
    editor->randomizeSynthParams();
    EXPECT_EQ(link->log, first);
    ASSERT_EQ(first.size(), 6u);
    // Parameter 1 is set only to one of its two ends.
    EXPECT_TRUE(first[5] == "param 1 1.00" || first[5] == "param 1 0.00");

    link->log.clear();
    // With the distortion flag set, RANDOM sends its own message and then the distortion's four
    // parameters.
    editor->onRandomFlags(kRandomDistortion);
    window->click(centre(parts().randomButton()));
    ASSERT_EQ(link->log.size(), 5u);
    EXPECT_EQ(link->log[0], "int random -1");
    EXPECT_EQ(link->log[1], "param 22 1.00");
}

TEST_F(EditorTest, ParameterChangesReachTheirControlsWithoutAnEditGoingBack)
{
    int bound = 0;
    // Walks every id below kNumControls and skips ids that have no control.
    for (int32_t id = 0; id < BrakmorEditor::kNumControls; ++id) {
        CControl* c = editor->control(id);
        if (!c)
            continue;
        ++bound;
        // Moving each control to 1 and back to 0 must not echo an edit to the link.
        editor->parameterChanged(id, 1.0);
        EXPECT_FLOAT_EQ(c->getValueNormalized(), 1.f) << id;
        editor->parameterChanged(id, 0.0);
        EXPECT_FLOAT_EQ(c->getValueNormalized(), 0.f) << id;
    }
    // Every parameter of the main view and the nine of the settings page.
    EXPECT_EQ(bound, 36);
    // The text after << is built only when the check fails, so front() is read only when the log
    // has entries.
    EXPECT_TRUE(link->log.empty()) << link->log.front();
    // The sync type's control moved: the play mode follows the sync type at the next refresh.
    link->params[kSyncType] = 2.0 / 3.0;
    EXPECT_FALSE(parts().keyboardPanel()->isVisible());
    // The refresh reads the sync type from the link, where 2/3 is the third position, MIDI IN, and
    // shows the keyboard.
    editor->onRefreshTimer();
    EXPECT_TRUE(parts().keyboardPanel()->isVisible());
}

TEST_F(EditorTest, TheRefreshShowsTheHostTempoAndRebuildsThePlayMode)
{
    // 0 is HOST SYNC.
    link->params[kSyncType] = 0.0;
    editor->parameterChanged(kSyncType, 0.0);
    EXPECT_TRUE(parts().tempoBox()->isEnabled()) << "rebuilt on the next refresh, not at once";
    // In HOST SYNC the tempo box is disabled and shows the host tempo; 0.06 shows as 120.
    link->params[kHostTempo] = 0.06;
    link->params[kHostPlaying] = 1.0;
    editor->onRefreshTimer();
    EXPECT_FALSE(parts().tempoBox()->isEnabled());
    EXPECT_EQ(parts().tempoBox()->getNumber(), 120);
    EXPECT_TRUE(parts().playButton()->getIsOn());
    EXPECT_TRUE(parts().pageButton(0)->isDisabled());
    // 0.6 shows 999, the spin box's three-digit limit.
    link->params[kHostTempo] = 0.6;
    editor->onRefreshTimer();
    EXPECT_EQ(parts().tempoBox()->getNumber(), 999);
    // Rebuilt once: later refreshes leave the play mode until the control moves again.
    link->params[kSyncType] = 2.0 / 3.0;
    editor->onRefreshTimer();
    EXPECT_FALSE(parts().keyboardPanel()->isVisible());

    link->params[kSyncType] = 2.0 / 3.0;
    editor->parameterChanged(kSyncType, 2.0 / 3.0);
    EXPECT_FALSE(parts().keyboardPanel()->isVisible()) << "rebuilt on the next refresh, not at once";
    editor->onRefreshTimer();
    EXPECT_TRUE(parts().keyboardPanel()->isVisible());

    // 1/3 is INTERNAL: the tempo box is enabled again at 120, and the play button is off.
    link->params[kSyncType] = 1.0 / 3.0;
    editor->parameterChanged(kSyncType, 1.0 / 3.0);
    editor->onRefreshTimer();
    EXPECT_FALSE(parts().keyboardPanel()->isVisible());
    EXPECT_TRUE(parts().tempoBox()->isEnabled());
    EXPECT_EQ(parts().tempoBox()->getNumber(), 120);
    EXPECT_FALSE(parts().playButton()->getIsOn());
}

TEST_F(EditorTest, ReopeningStartsOnPageOneWithEditOffAndLeavesNothingBehind)
{
    window->click(centre(parts().editButton()));
    window->click(centre(parts().pageButton(3)));
    EXPECT_EQ(editor->getPage(), 3);
    // Twenty rounds. Each close leaves no frame, no editor on the link and no controls, and a
    // second close in a row is accepted.
    for (int i = 0; i < 20; ++i) {
        editor->close();
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(link->editor, nullptr);
        EXPECT_EQ(editor->control(kVolume), nullptr);
        editor->close();
        openEditor();
        EXPECT_EQ(link->editor, editor.get());
    }
    // Page and EDIT start afresh, although EDIT and page 3 were set before the first close.
    EXPECT_EQ(editor->getPage(), 0);
    EXPECT_FALSE(editor->isEditLocked());
    EXPECT_TRUE(parts().pageButton(0)->isDisabled());
    // Parameter news while closed are not shown and not kept.
    editor->close();
    // No checks follow: these calls only have to return while the editor is closed.
    editor->parameterChanged(kVolume, 0.3);
    editor->updatePatternDisplay(pattern(16));
}

// Centres of a set of controls, where the picture must show the control's own drawing rather
// than the bare background.
TEST_F(EditorTest, TheWholeEditorRendersEveryControlInItsPlace)
{
    editor->updatePatternDisplay(pattern(20, 3));
    // The rendered picture is written to a file in the test output directory; the probes below
    // read the frame itself.
    const std::string path = testOutput("editor_light_100.png");
    ASSERT_TRUE(window->writePNG(path));

    struct Probe {
        const char* name;
        CPoint at;
    };
    // A knob's pointer, a switch's face, a box's white, each differs from the background behind it.
    const std::vector<Probe> probes = {
        {"volume knob", CPoint(52, 47)},         {"cut-off knob", CPoint(249, 276)},
        {"delay filter knob", CPoint(842, 173)}, {"play button", CPoint(449, 34)},
        {"step button 0", CPoint(92, 488)},      {"step button 15", CPoint(767, 488)},
        {"note box 2", CPoint(92 + 90, 414)},    {"octave box 2", CPoint(92 + 90, 446)},
        {"tempo box", CPoint(792, 42)},          {"steps box", CPoint(202, 575)},
        {"waveform switch", CPoint(850, 271)},   {"maker logo", CPoint(68, 282)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        // Each probe must be opaque and must differ from the frame's own 227 grey.
        const CColor c = window->getPixel(int(p.at.x), int(p.at.y));
        EXPECT_EQ(c.alpha, 255);
        EXPECT_FALSE(c.red == 227 && c.green == 227 && c.blue == 227) << "bare frame colour";
    }
    // The boxes of live columns are white; the disabled ones on this page stay blank but white too.
    const CColor box = window->getPixel(71 + 3, 401 + 3);
    EXPECT_EQ(box.red, 255);
    EXPECT_EQ(box.green, 255);
}

// ---- every view of the main view, as the layout gives it

std::string str(const CColor& c)
{
    // Formats a colour as (r,g,b,a), the text the Layout lines build with the same function.
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + ")";
}

std::string str(const CRect& r)
{
    char b[64];
    // %g drops trailing zeros, so CRect(71, 401, 113, 427) prints as (71,401,113,427).
    std::snprintf(b, sizeof b, "(%g,%g,%g,%g)", r.left, r.top, r.right, r.bottom);
    return b;
}

std::string str(CFontRef f)
{
    if (!f)
        return "no font";
    char b[64];
    // Prints the name and size, plus " bold" when the style has the bold bit, e.g. "Tahoma 12
    // bold". A null font prints "no font".
    std::snprintf(b, sizeof b, "%s %g%s", f->getName().c_str(), f->getSize(), f->getStyle() & kBoldFace ? " bold" : "");
    return b;
}

std::string name(const CBitmap* b)
{
    // The bitmap's resource name, or "-" when there is no bitmap.
    return b ? b->getResourceDescription().getName() : "-";
}

std::string faces(const ButtonFaces& f)
{
    // In the order off / on / pressed.
    return name(f.off) + " / " + name(f.on) + " / " + name(f.pressed);
}

std::string number(double v)
{
    char b[32];
    // Three decimals: 0.35 prints as 0.350.
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

std::string joined(const std::vector<std::string>& list)
{
    std::string s;
    // Joins with "|" and no separator before the first entry, inside brackets: {"a", "b"} gives
    // [a|b], and an empty list gives [].
    for (const std::string& e : list)
        s += (s.empty() ? "" : "|") + e;
    return "[" + s + "]";
}

// One line per view: what it is, where, what it reports to, and how it looks.
std::string describe(const CView* v, const BrakmorEditor& editor)
{
    // The editor as a listener, to check which controls report to it.
    const auto* listener = static_cast<const IControlListener*>(&editor);
    auto control = [&](const CControl* c) {
        // Marked "unbound" unless the control reports to the editor and the editor's lookup by
        // that tag returns this very control.
        const bool bound = c->getListener() == listener && editor.control(c->getTag()) == c;
        return " tag " + std::to_string(c->getTag()) + (bound ? "" : " unbound") + " value " + number(c->getValue());
    };
    const std::string where = " " + str(v->getViewSize());
    // The casts run in this order and the first match wins, so a view whose class derives from one
    // tried earlier is described as that earlier type.
    if (auto* k = dynamic_cast<const Knob*>(v))
        return "Knob" + where + control(k) + " strip " + name(k->getFilmStrip()) + " default " +
               number(k->getDefaultValue());
    if (auto* b = dynamic_cast<const Button*>(v))
        return "Switch" + where + control(b) + " " + faces(b->getFaces()) + (b->getToggle() ? " toggle" : "");
    if (auto* p = dynamic_cast<const PushButton*>(v))
        return "PushButton" + where + " id " + std::to_string(p->getId()) + " " + faces(p->getFaces()) +
               (p->getToggle() ? " toggle" : "");
    if (auto* s = dynamic_cast<const Switch2*>(v))
        return "Switch2" + where + control(s);
    if (auto* s = dynamic_cast<const SpinBox*>(v))
        return "SpinBox" + where + control(s) + " " + std::to_string(s->getMinNumber()) + ".." +
               std::to_string(s->getMaxNumber()) + " default " + std::to_string(s->getDefaultNumber()) + " " +
               str(s->getFont()) + " text " + str(s->getFontColor()) + " back " + str(s->getBackColor());
    if (auto* d = dynamic_cast<const DropDown*>(v))
        return "DropDown" + where + control(d) + " " + joined(d->getEntries()) + " " + str(d->getFont()) + " text " +
               str(d->getFontColor()) + " back " + str(d->getBackColor()) + " frame " + str(d->getFrameColor()) +
               " arrow " + str(d->getArrowColor()) + " list alpha " + std::to_string(d->getListAlpha());
    if (auto* s = dynamic_cast<const PatternSelector3*>(v))
        return "PatternSelector" + where + control(s) + " " + str(s->getFont()) + " text " + str(s->getTextColor());
    if (auto* m = dynamic_cast<const PatternBrowserMenu*>(v))
        return "PatternBrowser" + where + " logo " + name(m->getBackground());
    // A label with empty text leaves out its font and colour, which puts two spaces after "" in
    // the expected line.
    if (auto* l = dynamic_cast<const CTextLabel*>(v))
        return "Label" + where + " \"" + l->getText() + "\" " + (l->getText().empty() ? "" : str(l->getFont())) +
               (l->getText().empty() ? "" : " text " + str(l->getFontColor())) +
               (l->getTransparency() ? " transparent" : " opaque") +
               (l->getHoriAlign() == kCenterText ? " centred" : " not centred") +
               (l->getBackground() ? " background " + name(l->getBackground()) : "");
    if (auto* s = dynamic_cast<const SimpleDisplay*>(v))
        return "SimpleDisplay" + where + " \"" + s->getText() + "\" " + str(s->getFont()) + " text " +
               str(s->getFontColor());
    if (auto* t = dynamic_cast<const TouchDisplay*>(v))
        return "TouchDisplay" + where + " \"" + t->getText() + "\" " + joined(t->getStrings()) + " " +
               str(t->getFont()) + " text " + str(t->getFontColor()) + (t->dragsOut() ? " drags out" : "");
    if (auto* n = dynamic_cast<const Notebox*>(v))
        return "Notebox" + where + " " + str(n->getFont()) + " text " + str(n->getFontColor()) + " back " +
               str(n->getBackColor()) + " frame " + str(n->getFrameColor());
    if (auto* o = dynamic_cast<const OctaveBox*>(v))
        return "OctaveBox" + where + " " + str(o->getFont()) + " text " + str(o->getFontColor()) + " back " +
               str(o->getBackColor());
    if (auto* l = dynamic_cast<const LedChaser*>(v))
        return "LedChaser" + where + " " + name(l->getBitmap()) + (l->getMouseEnabled() ? " takes the mouse" : "");
    // Mini sliders are checked only for their listener, not through editor.control.
    if (auto* s = dynamic_cast<const MiniSlider*>(v))
        return "MiniSlider" + where + " tag " + std::to_string(s->getTag()) +
               (s->getListener() == listener ? "" : " unbound") + " colour " + str(s->getColor()) + " track " +
               str(s->getTrackColor()) + " handle " + str(s->getHandleColor());
    if (auto* l = dynamic_cast<const LeftLabel*>(v))
        return "LeftLabel" + where + " \"" + l->getText() + "\" " + str(l->getFont()) + " text " +
               str(l->getFontColor()) + " back " + str(l->getBackColor()) +
               (l->getTransparency() ? " transparent" : "");
    if (dynamic_cast<const Keyboard*>(v))
        return "Keyboard" + where;
    if (auto* s = dynamic_cast<const Shadow*>(v))
        return "Shadow" + where + " " + name(s->getBitmap());
    // A container lists its children in order inside braces, separated by "; ", and describes each
    // one recursively.
    if (auto* c = dynamic_cast<const CViewContainer*>(v)) {
        std::string s = "Container" + where + (c->getTransparency() ? " transparent" : "") +
                        (c->getBackground() ? " background " + name(c->getBackground()) : "") +
                        (c->isVisible() ? "" : " hidden") + " {";
        for (uint32_t i = 0; i < c->getNbViews(); ++i)
            s += (i ? "; " : "") + describe(c->getView(i), editor);
        return s + "}";
    }
    return "unknown view" + where;
}

// The expected lines, from the layout's tables in their order of creation.
struct Layout {
    // Expected lines, in the order the views are created.
    std::vector<std::string> views;
    // The link's parameters give the value each control is expected to show.
    const RecordingLink& link;

    std::string value(int32_t tag) const { return number(link.params[size_t(tag)]); }
    // at() takes left, top, width and height; rect() takes the four edges.
    static std::string at(double l, double t, double w, double h) { return " " + str(CRect(l, t, l + w, t + h)); }
    static std::string rect(double l, double t, double r, double b) { return " " + str(CRect(l, t, r, b)); }
    static std::string bitmaps(const char* off, const char* on, const char* pressed)
    {
        // A null on or pressed bitmap prints "-", matching what name() prints for a missing
        // bitmap.
        return std::string(off) + " / " + (on ? on : "-") + " / " + (pressed ? pressed : "-");
    }

    void knob(double l, double t, int32_t tag, const char* strip, double defaultValue)
    {
        // Every knob is expected at 64 by 64.
        views.push_back("Knob" + at(l, t, 64, 64) + " tag " + std::to_string(tag) + " value " + value(tag) + " strip " +
                        strip + " default " + number(defaultValue));
    }
    void label(const std::string& r, const char* text, const char* font = "Tahoma 12", CColor colour = kGrey)
    {
        // Labels are always expected transparent and centred, in Tahoma 12 grey unless a font and
        // colour are given.
        views.push_back("Label" + r + " \"" + text + "\" " + font + " text " + str(colour) + " transparent centred");
    }
    void switchButton(const std::string& r, int32_t tag, const char* off, const char* on, const char* pressed,
                      const std::string& shown = "")
    {
        // shown replaces the parameter's value for a control that does not display it.
        views.push_back("Switch" + r + " tag " + std::to_string(tag) + " value " +
                        (shown.empty() ? value(tag) : shown) + " " + bitmaps(off, on, pressed) + " toggle");
    }
    void push(const std::string& r, int32_t id, const char* off, const char* on, const char* pressed,
              bool toggle = false)
    {
        views.push_back("PushButton" + r + " id " + std::to_string(id) + " " + bitmaps(off, on, pressed) +
                        (toggle ? " toggle" : ""));
    }

    static inline const CColor kGrey{106, 108, 110, 255};
    static inline const CColor kWhite{255, 255, 255, 255};
};

TEST_F(EditorTest, EveryViewOfTheMainViewIsMadeAsTheLayoutSays)
{
    // Values apart from each other, so each control shows it took its own parameter.
    editor->close();
    const std::vector<std::pair<ParamId, double>> values = {
        {kVolume, 0.9},        {kWaveform, 1.0},      {kTuning, 0.1},       {kCutOff, 0.2},
        {kResonance, 0.3},     {kEnvMod, 0.4},        {kDecay, 0.6},        {kAccent, 0.7},
        {kGate, 0.8},          {kGroove, 0.15},       {kPatternSync, 0.5},  {kDelay, 1.0},
        {kDelayPingPong, 1.0}, {kDelayTime, 0.35},    {kDelayVolume, 0.45}, {kDelayFeedback, 0.55},
        {kDelayTune, 0.65},    {kDisto, 1.0},         {kDistoSelect, 0.75}, {kDistoParam1, 0.25},
        {kDistoParam2, 0.85},  {kRecordPattern, 1.0},
    };
    // Parameters not listed here, such as kSyncType, keep the link's own values, and the expected
    // lines read them from the link as well.
    for (const auto& [id, v] : values)
        link->params[id] = v;
    openEditor();

    const CColor grey(106, 108, 110, 255), white(255, 255, 255, 255);
    const CColor red(200, 51, 0, 255), green(57, 181, 74, 255), blue(0, 170, 255, 255);
    // Layout starts with no lines and reads its values from the link.
    Layout x{{}, *link};
    using L = Layout;

    // Header row.
    x.knob(20, 15, kVolume, "knob_black.png", 1.0);
    x.label(L::rect(28, 75, 74, 95), "VOLUME");
    x.views.push_back("Container" + L::rect(112, 16, 296, 52) + " transparent {TouchDisplay" + L::rect(0, 0, 184, 36) +
                      " \"Vovozidi\" [] Tahoma 15 bold text " + str(grey) + " drags out}");
    x.views.push_back("PatternBrowser" + L::rect(112, 16, 338, 52) + " logo LOGO.QV.41x41.orange.png");
    x.push(L::rect(384, 14, 424, 54), 0, "backward_off.png", "backward_on.png", "backward_on.png");
    x.push(L::rect(429, 14, 469, 54), 0, "play_off.png", "play_on.png", "play_on.png", true);
    x.push(L::rect(474, 14, 514, 54), 0, "stop_off.png", "stop_on.png", "stop_on.png");
    // The record switch is expected at 0.000, although kRecordPattern is set to 1.0 above.
    x.switchButton(L::rect(519, 14, 559, 54), kRecordPattern, "rec_off.png", "rec_on.png", "rec_on.png", "0.000");
    x.push(L::rect(564, 14, 604, 54), 0, "forward_off.png", "forward_on.png", "forward_on.png");
    x.views.push_back("Switch2" + L::rect(653, 8, 673, 68) + " tag 26 value " + x.value(kSyncType));
    // The sync labels as the play mode (Internal here) recolours them.
    const char* syncNames[4] = {"HOST SYNC", "INTERNAL", "MIDI IN", "ARP"};
    // INTERNAL is index 1, the one drawn orange.
    for (int i = 0; i < 4; ++i)
        x.views.push_back("SimpleDisplay" + L::rect(678, 6 + 14 * i, 742, 26 + 14 * i) + " \"" + syncNames[i] +
                          "\" Tahoma 12 text " + str(i == 1 ? CColor(255, 170, 0, 255) : CColor(104, 106, 110, 255)));
    x.views.push_back("SpinBox" + L::rect(766, 30, 818, 54) + " tag 27 value " + x.value(kInternalTempo) +
                      " 40..300 default 120 Impact 14 text " + str(grey) + " back " + str(white));
    x.label(L::rect(766, 10, 816, 29), "TEMPO");
    x.push(L::rect(860, 8, 900, 48), 0, "burger_off.png", nullptr, "burger_pressed.png");
    // An empty label, so no font or colour and hence two spaces, with the picture as its
    // background.
    x.views.push_back("Label" + L::rect(86, 46, 276, 116) + " \"\"  transparent centred background brakmor.png");

    // Pattern block.
    x.views.push_back("PatternSelector" + L::rect(32, 112, 156, 204) + " tag 14 value " + x.value(kPatternTrigger) +
                      " Tahoma 15 bold text " + str(white));
    x.label(L::rect(44, 210, 140, 230), "PATTERNS");
    x.label(L::rect(168, 112, 232, 132), "SYNC", "Tahoma 12 bold");

    // Distortion block.
    x.knob(328, 141, kDistoParam1, "knob_red.png", 0.5);
    x.knob(411, 141, kDistoParam2, "knob_red.png", 0.5);
    x.switchButton(L::at(320, 114, 20, 20), kDisto, "toggle.png", "toggle_red.png", "toggle_red_pressed.png");
    x.label(L::rect(320, 82, 398, 102), "DISTORTION", "Tahoma 12 bold", white);
    x.label(L::rect(328, 200, 392, 220), "DRIVE");
    x.views.push_back("TouchDisplay" + L::rect(418, 200, 482, 220) +
                      " \"THRSLD\" [DRY/WET|SCREAM| |THRSLD|DRY/WET] Tahoma 12 text " + str(grey));
    x.views.push_back("DropDown" + L::rect(346, 114, 456, 134) + " tag 23 value " + x.value(kDistoSelect) +
                      " [Overdrive|Clip Inferno|Hot Valve|Ultracrunch|Bit Reducer] " + str(kNormalFontBig) + " text " +
                      str(white) + " back " + str(red) + " frame " + str(CColor(255, 255, 255, 0)) + " arrow " +
                      str(white) + " list alpha 176");

    // Delay block.
    x.label(L::rect(550, 82, 590, 102), "DELAY", "Tahoma 12 bold", white);
    x.knob(552, 141, kDelayVolume, "knob_green.png", 0.4);
    x.knob(638, 141, kDelayTime, "knob_green.png", 0.5);
    x.knob(724, 141, kDelayFeedback, "knob_green.png", 0.3);
    x.knob(810, 141, kDelayTune, "knob_green.png", 0.5);
    // The three delay toggles share one look and differ only in left edge and tag.
    for (auto [left, tag] :
         std::initializer_list<std::pair<double, ParamId>>{{561, kDelay}, {657, kDelayPingPong}, {791, kDelaySync}})
        x.switchButton(L::at(left, 114, 20, 20), tag, "toggle.png", "toggle_green.png", "toggle_green_pressed.png");
    x.label(L::rect(576, 113, 640, 133), "ON/OFF");
    x.label(L::rect(682, 113, 746, 133), "PING PONG");
    x.label(L::rect(800, 113, 864, 133), "SYNC");
    x.label(L::rect(556, 200, 616, 220), "VOLUME");
    x.label(L::rect(642, 200, 702, 220), "TIME");
    x.label(L::rect(728, 200, 788, 220), "FEEDBACK");
    x.label(L::rect(814, 200, 874, 220), "FILTER");
    x.push(L::rect(4, 218, 132, 346), 0, "logo_veldrinax.png", nullptr, "logo_veldrinax.png");

    // Sound row.
    struct Sound {
        double left;
        ParamId tag;
        double defaultValue;
        const char* label;
    };
    const Sound sound[8] = {{134, kTuning, 0.5, "TUNE"},   {217, kCutOff, 0.25, "CUT OFF"},
                            {300, kResonance, 1.0, "RES"}, {383, kEnvMod, 0.5, "M ENV"},
                            {466, kDecay, 0.5, "DECAY"},   {549, kAccent, 1.0, "ACCENT"},
                            {632, kGate, 0.5, "GATE"},     {715, kGroove, 0.0, "GROOVE"}};
    for (const Sound& s : sound)
        x.knob(s.left, 244, s.tag, "knob_blue.png", s.defaultValue);
    x.switchButton(L::rect(810, 246, 890, 296), kWaveform, "wave_sawtooth.png", "wave_square.png", "wave_pressed.png");
    // Each label is ten pixels right of its knob's left edge and 46 wide.
    for (const Sound& s : sound)
        x.label(L::rect(s.left + 10, 300, s.left + 56, 320), s.label);
    x.label(L::rect(816, 300, 880, 320), "WAVEFORM");

    // Step grid: slide row first, then accent, note, octave, step buttons.
    for (int i = 0; i < 16; ++i)
        x.push(L::at(83 + 45 * i, 370, 20, 20), i, "toggle.png", "toggle_blue.png", "toggle_blue_pressed.png", true);
    // The accent row, at y 340, is made after the slide row at 370 although it sits above it.
    // Columns are 45 px apart.
    for (int i = 0; i < 16; ++i)
        x.push(L::at(83 + 45 * i, 340, 20, 20), i, "toggle.png", "toggle_red.png", "toggle_red_pressed.png", true);
    for (int i = 0; i < 16; ++i)
        x.views.push_back("Notebox" + L::at(71 + 45 * i, 401, 42, 26) + " Tahoma 14 bold text " + str(grey) + " back " +
                          str(white) + " frame " + str(grey));
    for (int i = 0; i < 16; ++i)
        x.views.push_back("OctaveBox" + L::at(71 + 45 * i, 433, 42, 26) + " Impact 12 text " + str(grey) + " back " +
                          str(white));
    // Step buttons carry their column as id, as the slide and accent buttons do.
    for (int i = 0; i < 16; ++i)
        x.push(L::at(72 + 45 * i, 468, 40, 40), i, "step_off.png", "step_on.png", "step_pressed.png", true);
    x.views.push_back("LedChaser" + L::rect(71, 463, 791, 508) + " step_selecta.png");
    for (CColor colour : {red, green, blue}) {
        // Red at 516, green at 529 and blue at 542, the rows the left labels name fine tune, fine
        // time and pan.
        const double top = colour == red ? 516 : colour == green ? 529 : 542;
        // Each slider's tag is its column.
        for (int i = 0; i < 16; ++i)
            x.views.push_back("MiniSlider" + L::at(72 + 45 * i, top, 40, 10) + " tag " + std::to_string(i) +
                              " colour " + str(colour) + " track " + str(CColor(241, 241, 241, 255)) + " handle " +
                              str(CColor(196, 196, 196, 255)));
    }
    struct Row {
        const char* text;
        double top, height;
        const char* font;
    };
    const Row rows[8] = {{"ACCENT", 340, 20, "Tahoma 12 bold"}, {"SLIDE", 370, 20, "Tahoma 12 bold"},
                         {"NOTE", 404, 20, "Tahoma 12 bold"},   {"OCTAVE", 436, 20, "Tahoma 12 bold"},
                         {"ON/OFF", 477, 20, "Tahoma 12 bold"}, {"FINE TUNE", 516, 10, "Tahoma 10"},
                         {"FINE TIME", 529, 10, "Tahoma 10"},   {"PAN", 542, 10, "Tahoma 10"}};
    // The left labels span x 0..66, the text column left of the grid.
    for (const Row& r : rows)
        x.views.push_back("LeftLabel" + L::at(0, r.top, 66, r.height) + " \"" + r.text + "\" " + r.font + " text " +
                          str(white) + " back " + str(CColor(146, 148, 151, 255)) + " transparent");

    // Bottom row.
    x.push(L::at(866, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_red.png");
    x.push(L::at(810, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_yellow.png");
    x.push(L::at(298, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_yellow.png");
    x.push(L::at(353, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_yellow.png");
    x.push(L::at(441, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_green.png");
    x.push(L::at(502, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_green.png");
    x.label(L::rect(856, 586, 896, 606), "CLEAR");
    x.label(L::rect(790, 586, 844, 606), "RANDOM");
    x.label(L::rect(292, 586, 324, 606), "COPY");
    x.label(L::rect(344, 586, 384, 606), "PASTE");
    x.label(L::rect(432, 586, 474, 606), "IMPORT");
    x.label(L::rect(494, 586, 536, 606), "EXPORT");
    // Four page buttons, 24 px apart, with ids 0 to 3.
    for (int k = 0; k < 4; ++k)
        x.push(L::at(30 + 24 * k, 565, 20, 20), k, "toggle.png", "toggle_blue.png", "toggle_blue_pressed.png", true);
    x.views.push_back("TouchDisplay" + L::rect(42, 586, 122, 606) +
                      " \"STEPS 1 - 16\" [STEPS 1 - 16|STEPS 17 - 32|STEPS 33 - 48|STEPS 49 - 64] Tahoma 12 text " +
                      str(grey));
    x.push(L::at(137, 565, 20, 20), 0, "toggle.png", "toggle_yellow.png", "toggle_yellow_pressed.png", true);
    x.label(L::rect(132, 586, 164, 606), "EDIT");
    x.views.push_back("SpinBox" + L::rect(183, 564, 221, 586) + " tag 10 value " + x.value(kNbStep) +
                      " 1..64 default 16 Tahoma 12 text " + str(grey) + " back " + str(white));
    x.label(L::rect(186, 586, 218, 606), "STEPS");
    x.push(L::at(704, 565, 20, 20), 0, "toggle_minus_off.png", "toggle_minus_on.png", "toggle_minus_on.png");
    x.push(L::at(735, 565, 20, 20), 0, "toggle_plus_off.png", "toggle_plus_on.png", "toggle_plus_on.png");
    x.label(L::rect(698, 586, 762, 606), "TRANSPOSE");
    x.push(L::at(596, 565, 20, 20), 0, "step_left_off.png", nullptr, "step_left_on.png");
    x.push(L::at(627, 565, 20, 20), 0, "step_right_off.png", nullptr, "step_right_on.png");
    x.label(L::rect(586, 586, 656, 606), "STEP SHIFT");

    // Lane buttons: the mini ones (clear column, then random), then the large random and clear columns.
    for (double left : {871.0, 816.0})
        for (double top : {516.0, 529.0, 541.0})
            x.push(L::at(left, top, 8, 8), 0, "toggle_mini_off.png", nullptr, "toggle_mini_on.png");
    // The large buttons: the column at 809, then the one at 866, in rows 340 to 479, level with
    // the accent, slide, note, octave and on/off rows.
    for (double left : {809.0, 866.0})
        for (double top : {340.0, 370.0, 405.0, 436.0, 479.0})
            x.push(L::at(left, top, 20, 20), 0, "toggle.png", "toggle_yellow.png", "toggle_yellow.png");

    // The keyboard panel, hidden outside MIDI In, and last the Pattern Sync list over everything.
    x.views.push_back("Container" + L::rect(0, 330, 910, 610) + " background piano_bg.png hidden {Keyboard" +
                      L::rect(0, 43, 910, 253) + "; Shadow" + L::rect(0, 43, 910, 55) + " shadow_piano.png}");
    // The Pattern Sync list is the last child, made after the keyboard panel.
    x.views.push_back("DropDown" + L::rect(174, 148, 248, 168) + " tag 11 value " + x.value(kPatternSync) +
                      " [Free|1 step|1 beat|1 BAR|AUTO] Tahoma 12 text " + str(grey) + " back " + str(white) +
                      " frame " + str(CColor(127, 127, 127, 255)) + " arrow " + str(CColor(127, 127, 127, 255)) +
                      " list alpha 32");

    std::vector<std::string> made;
    // Describes each direct child of the main view; containers bring their own children into the
    // same line.
    for (uint32_t i = 0; i < parts().mainView()->getNbViews(); ++i)
        made.push_back(describe(parts().mainView()->getView(i), *editor));
    EXPECT_EQ(made.size(), 244u);
    // Runs to the end of the longer list and prints "(none)" for a missing side, so an absent or
    // extra view fails with its own index.
    for (size_t i = 0; i < std::max(made.size(), x.views.size()); ++i)
        EXPECT_EQ(i < made.size() ? made[i] : "(none)", i < x.views.size() ? x.views[i] : "(none)") << "view " << i;
}

} // namespace
} // namespace brakmor::test
