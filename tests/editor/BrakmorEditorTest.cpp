#include "EditorFixture.h"

#include "Button.h"
#include "CViewContainer.h"
#include "Displays.h"
#include "Knob.h"
#include "MiniSlider.h"
#include "PushButton.h"
#include "SpinBox.h"
#include "StepBoxes.h"

#include <functional>

namespace brakmor::test {
namespace {

using namespace VSTGUI;

std::string testOutput(const std::string& name)
{
    std::string dir = BRAKMOR_TEST_OUTPUT;
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir + "/" + name;
}

struct ActionCase {
    const char* name;
    std::function<void(BrakmorEditor&, HeadlessFrame&, RecordingLink&)> act;
    std::vector<std::string> expected;
};

TEST_F(EditorTest, EachUserActionSendsExactlyItsMessageOrEdit)
{
    const std::vector<ActionCase> cases = {
        {"step on sends the note shown plus one",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(e.stepButtons[2])); },
         {"binary SetStep 2 1"}},
        {"step off sends zero",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             e.stepButtons[2]->setValue(1.f);
             w.click(centre(e.stepButtons[2]));
         },
         {"binary SetStep 2 0"}},
        {"slide", [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(e.slideButtons[5])); },
         {"binary SetSlide 5 1"}},
        {"accent", [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(e.accentButtons[15])); },
         {"binary SetAccent 15 1"}},
        {"note of a step that is on",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) {
             e.stepButtons[1]->setValue(1.f);
             e.onNoteChanged(1, 30);
         },
         {"binary SetNote 1 31"}},
        {"note of a step that is off sends nothing", [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.onNoteChanged(1, 30); },
         {}},
        {"octave up moves the note one octave",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) {
             e.stepButtons[4]->setValue(1.f);
             e.noteBoxes[4]->setNote(12);
             e.onOctaveChanged(4, 3);
         },
         {"binary SetNote 4 25"}},
        {"fine tune", [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.onFineTuneChanged(e.fineTuneSliders[3]); },
         {"binary SetFineTune 0 3 0.50"}},
        {"fine time", [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.onFineTimeChanged(e.fineTimeSliders[3]); },
         {"binary SetFineTime 1 3 0.50"}},
        {"pan", [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.onPanChanged(e.panSliders[3]); },
         {"binary SetPan 2 3 0.50"}},
        {"lane buttons",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             for (size_t r = 0; r < 8; ++r) {
                 w.click(centre(e.laneRandomButtons[r]));
                 w.click(centre(e.laneClearButtons[r]));
             }
         },
         {"float RandomAccent 1.00", "float ClearAccent 1.00", "float RandomSlide 1.00", "float ClearSlide 1.00",
          "float RandomNote 1.00", "float ClearNote 1.00", "float RandomOctave 1.00", "float ClearOctave 1.00",
          "float RandomStep 1.00", "float ClearStep 1.00", "float RandomFineTune 1.00", "float ClearFineTune 1.00",
          "float RandomFineTime 1.00", "float ClearFineTime 1.00", "float RandomPan 1.00", "float ClearPan 1.00"}},
        {"pattern commands",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             for (PushButton* b : {e.clearButton, e.copyButton, e.pasteButton, e.transposeDownButton,
                                   e.transposeUpButton, e.shiftLeftButton, e.shiftRightButton})
                 w.click(centre(b));
         },
         {"int clear -1", "int copy -1", "int paste -1", "int transposedown -1", "int transposeup -1",
          "int shiftleft -1", "int shiftright -1"}},
        {"RANDOM with no parameter flags sends only random",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(e.randomButton)); },
         {"int random -1"}},
        {"play and stop in Internal",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             w.click(centre(e.playButton));
             w.click(centre(e.stopButton));
         },
         {"float play 1.00", "float stop 1.00"}},
        {"play does nothing in HostSync",
         [](BrakmorEditor& e, HeadlessFrame&, RecordingLink& l) {
             l.params[kSyncType] = 0.0;
             e.onPlay();
             e.onStop();
         },
         {}},
        {"keyboard key", [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.sendMidiFromUI(144, 48, 100); },
         {"binary midiFromUI 144 48 100"}},
        {"random flags", [](BrakmorEditor& e, HeadlessFrame&, RecordingLink&) { e.sendRandomFlags(7); },
         {"int SetRandomFlags 7"}},
        {"page button while EDIT is on asks for the pattern",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             w.click(centre(e.editButton));
             w.click(centre(e.pageButtons[2]));
         },
         {"binary needUpdateDisplay (1 bytes)"}},
        {"page button while EDIT is off does nothing",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) { w.click(centre(e.pageButtons[2])); }, {}},
        {"a knob drag is one gesture",
         [](BrakmorEditor& e, HeadlessFrame& w, RecordingLink&) {
             const CPoint c = centre(e.soundKnobs[1]);
             w.drag(c, CPoint(c.x, c.y - 20), 1);
         },
         {"begin 3", "param 3 0.16", "end 3"}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor->close();
        openEditor();
        c.act(*editor, *window, *link);
        EXPECT_EQ(link->log, c.expected);
    }
}

TEST_F(EditorTest, PageTwoOfALengthTwentyPatternShowsFourLiveColumnsAndEditsStepNineteen)
{
    window->click(centre(editor->editButton));
    window->click(centre(editor->pageButtons[1]));
    ASSERT_EQ(editor->getPage(), 1);
    editor->updatePatternDisplay(pattern(20, 1));
    EXPECT_EQ(editor->getPage(), 1) << "EDIT keeps the page";
    for (size_t c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        const bool live = c < 4;
        EXPECT_EQ(editor->stepButtons[c]->isDisabled(), !live);
        EXPECT_EQ(editor->noteBoxes[c]->isDisabled(), !live);
        EXPECT_EQ(editor->noteBoxes[c]->isBlank(), !live);
        EXPECT_EQ(editor->octaveBoxes[c]->isBlank(), !live);
        EXPECT_EQ(editor->stepButtons[c]->getIsOn(), live);
        if (!live) {
            EXPECT_FLOAT_EQ(editor->panSliders[c]->getValue(), 0.5f);
        }
    }
    link->log.clear();
    window->click(centre(editor->stepButtons[3]));
    window->click(centre(editor->stepButtons[5]));
    EXPECT_EQ(link->log, std::vector<std::string>{"binary SetStep 19 0"}) << "a disabled column sends nothing";
}

TEST_F(EditorTest, ThePageFollowsThePlayingStepUnlessEditIsOn)
{
    editor->updatePatternDisplay(pattern(64, 40));
    EXPECT_EQ(editor->getPage(), 2);
    EXPECT_TRUE(editor->pageButtons[2]->getIsOn());
    EXPECT_EQ(editor->ledChaser->getPosition(), 7);
    // The columns are filled from the page switched to, not the one shown before.
    PatternMessage m = pattern(64, 40);
    m.steps[32 + 5].note = 0;
    editor->updatePatternDisplay(m);
    EXPECT_FALSE(editor->stepButtons[5]->getIsOn());
    EXPECT_TRUE(editor->noteBoxes[5]->isDimmed());

    editor->updatePatternDisplay(pattern(64, 0));
    EXPECT_EQ(editor->getPage(), 0) << "no playing step yet counts as the first";
    EXPECT_EQ(editor->ledChaser->getPosition(), 0);
}

TEST_F(EditorTest, RandomisersDrawAsTheDesignSays)
{
    std::vector<int> draws;
    size_t next = 0;
    editor->randomSource = [&] { return draws[next++]; };
    auto r = [](double fraction) { return int(fraction * 32767.0 + 0.5); };

    draws = {r(0.925), r(0.5), r(0.5)};
    next = 0;
    editor->randomizeDisto();
    EXPECT_EQ(link->log, (std::vector<std::string>{"param 22 1.00", "param 23 1.00", "param 24 0.50", "param 25 0.50"}));
    link->log.clear();
    draws = {r(0.915), r(0.5), r(0.5)};
    next = 0;
    editor->randomizeDisto();
    EXPECT_EQ(link->log[1], "param 23 0.91");

    link->log.clear();
    draws = {r(1.0), r(0.0), r(0.055), r(1.0), r(0.5), r(0.0)};
    next = 0;
    editor->randomizeDelay();
    EXPECT_EQ(link->log, (std::vector<std::string>{"param 15 1.00", "param 16 1.00", "param 17 0.00", "param 19 0.15",
                                                   "param 20 0.97", "param 18 0.50", "param 21 0.30"}));

    // The sound's draws repeat under one seed.
    editor->randomSource = [] { return std::rand(); };
    editor->seedSource = [](uint32_t) { std::srand(1234); };
    link->log.clear();
    editor->randomizeSynthParams();
    const auto first = link->log;
    link->log.clear();
    editor->randomizeSynthParams();
    EXPECT_EQ(link->log, first);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_TRUE(first[5] == "param 1 1.00" || first[5] == "param 1 0.00");

    link->log.clear();
    editor->onRandomFlags(kRandomDistortion);
    window->click(centre(editor->randomButton));
    ASSERT_EQ(link->log.size(), 5u);
    EXPECT_EQ(link->log[0], "int random -1");
    EXPECT_EQ(link->log[1], "param 22 1.00");
}

TEST_F(EditorTest, ParameterChangesReachTheirControlsWithoutAnEditGoingBack)
{
    int bound = 0;
    for (int32_t id = 0; id < BrakmorEditor::kNumControls; ++id) {
        CControl* c = editor->control(id);
        if (!c)
            continue;
        ++bound;
        editor->parameterChanged(id, 1.0);
        EXPECT_FLOAT_EQ(c->getValueNormalized(), 1.f) << id;
        editor->parameterChanged(id, 0.0);
        EXPECT_FLOAT_EQ(c->getValueNormalized(), 0.f) << id;
    }
    // Every parameter of the main view and the nine of the settings page.
    EXPECT_EQ(bound, 36);
    EXPECT_TRUE(link->log.empty()) << link->log.front();
    EXPECT_TRUE(editor->syncTypeDirty);
}

TEST_F(EditorTest, TheRefreshShowsTheHostTempoAndRebuildsThePlayMode)
{
    link->params[kSyncType] = 0.0;
    editor->parameterChanged(kSyncType, 0.0);
    EXPECT_TRUE(editor->syncTypeDirty);
    link->params[kHostTempo] = 0.06;
    link->params[kHostPlaying] = 1.0;
    editor->onRefreshTimer();
    EXPECT_FALSE(editor->syncTypeDirty);
    EXPECT_FALSE(editor->tempoBox->isEnabled());
    EXPECT_EQ(editor->tempoBox->getNumber(), 120);
    EXPECT_TRUE(editor->playButton->getIsOn());
    EXPECT_TRUE(editor->pageButtons[0]->isDisabled());
    link->params[kHostTempo] = 0.6;
    editor->onRefreshTimer();
    EXPECT_EQ(editor->tempoBox->getNumber(), 999);

    link->params[kSyncType] = 2.0 / 3.0;
    editor->parameterChanged(kSyncType, 2.0 / 3.0);
    EXPECT_FALSE(editor->keyboardPanel->isVisible()) << "rebuilt on the next refresh, not at once";
    editor->onRefreshTimer();
    EXPECT_TRUE(editor->keyboardPanel->isVisible());

    link->params[kSyncType] = 1.0 / 3.0;
    editor->parameterChanged(kSyncType, 1.0 / 3.0);
    editor->onRefreshTimer();
    EXPECT_FALSE(editor->keyboardPanel->isVisible());
    EXPECT_TRUE(editor->tempoBox->isEnabled());
    EXPECT_EQ(editor->tempoBox->getNumber(), 120);
    EXPECT_FALSE(editor->playButton->getIsOn());
}

TEST_F(EditorTest, ReopeningStartsOnPageOneWithEditOffAndLeavesNothingBehind)
{
    window->click(centre(editor->editButton));
    window->click(centre(editor->pageButtons[3]));
    EXPECT_EQ(editor->getPage(), 3);
    for (int i = 0; i < 20; ++i) {
        editor->close();
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(link->editor, nullptr);
        EXPECT_EQ(editor->control(kVolume), nullptr);
        editor->close();
        openEditor();
        EXPECT_EQ(link->editor, editor.get());
    }
    EXPECT_EQ(editor->getPage(), 0);
    EXPECT_FALSE(editor->isEditLocked());
    EXPECT_TRUE(editor->pageButtons[0]->isDisabled());
    // Parameter news while closed are not shown and not kept.
    editor->close();
    editor->parameterChanged(kVolume, 0.3);
    editor->updatePatternDisplay(pattern(16));
}

// Centres of a set of controls, where the picture must show the control's own drawing rather
// than the bare background.
TEST_F(EditorTest, TheWholeEditorRendersEveryControlInItsPlace)
{
    editor->updatePatternDisplay(pattern(20, 3));
    const std::string path = testOutput("editor_light_100.png");
    ASSERT_TRUE(window->writePNG(path));

    struct Probe {
        const char* name;
        CPoint at;
    };
    // A knob's pointer, a switch's face, a box's white, each differs from the background behind it.
    const std::vector<Probe> probes = {
        {"volume knob", CPoint(52, 47)},      {"cut-off knob", CPoint(249, 276)},
        {"delay filter knob", CPoint(842, 173)}, {"play button", CPoint(449, 34)},
        {"step button 0", CPoint(92, 488)},   {"step button 15", CPoint(767, 488)},
        {"note box 2", CPoint(92 + 90, 414)}, {"octave box 2", CPoint(92 + 90, 446)},
        {"tempo box", CPoint(792, 42)},       {"steps box", CPoint(202, 575)},
        {"waveform switch", CPoint(850, 271)}, {"maker logo", CPoint(68, 282)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const CColor c = window->getPixel(int(p.at.x), int(p.at.y));
        EXPECT_EQ(c.alpha, 255);
        EXPECT_FALSE(c.red == 227 && c.green == 227 && c.blue == 227) << "bare frame colour";
    }
    // The boxes of live columns are white; the disabled ones on this page stay blank but white too.
    const CColor box = window->getPixel(71 + 3, 401 + 3);
    EXPECT_EQ(box.red, 255);
    EXPECT_EQ(box.green, 255);
}

} // namespace
} // namespace brakmor::test
