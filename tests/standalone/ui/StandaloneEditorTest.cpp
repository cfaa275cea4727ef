// The editor inside the standalone program, on the headless frame: every command the user
// gives reaches the program's object and its engine, the object's news reach the controls,
// and view sizes go through the built-in host's size-window answer.
#include <gtest/gtest.h>

#include "BrakmorVst2.h"
#include "Button.h"
#include "CDropSource.h"
#include "CFrame.h"
#include "Displays.h"
#include "DropDown.h"
#include "EditorDropRelay.h"
#include "EditorParts.h"
#include "FullDisk.h"
#include "HeadlessClock.h"
#include "CNewFileSelector.h"
#include "HeadlessFrame.h"
#include "Keyboard.h"
#include "Knob.h"
#include "MessagePayloads.h"
#include "MiniSlider.h"
#include "PatternCommandCases.h"
#include "PatternFile.h"
#include "PushButton.h"
#include "StandaloneControllerLink.h"
#include "StandaloneEditor.h"
#include "StandaloneHost.h"
#include "StepBoxes.h"
#include "TempFolder.h"
#include "TextViews.h"
#include "WindowNote.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using brakmor::test::EditorParts;

namespace {

using namespace VSTGUI;

// Returns the midpoint of the view's size rectangle by averaging its opposite edges, so a click
// aimed there lands inside the control; for example, a rectangle from (100,40) to (121,60) gives
// (110.5,50).
CPoint centre(const CView* v)
{
    const CRect& r = v->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The object as the program makes it: the built-in host's callback, its editor open.
struct ProgramEditor {
    // Built before the constructor body runs and destroyed after the destructor body, because
    // members follow their declaration order.
    ScopedRegistry registry;
    Brakmor* object = nullptr;
    StandaloneEditor* editor = nullptr;
    HeadlessFrame* window = nullptr;
    // Each width and height the editor passes to the parent resizer, in call order; it stays empty
    // when the editor never asks the window to change size.
    std::vector<std::pair<int32_t, int32_t>> parentSizes;

    ProgramEditor()
    {
        StandaloneHost::setMainWindow(1); // the size-window answer needs a main window
        // The object gets the built-in host's callback, so its host queries are answered as they
        // are in the program, size-window requests included.
        object = new Brakmor(hostCallback);
        editor = new StandaloneEditor(object, PlatformType::kDefaultNative);
        // The resizer captures this, so the ProgramEditor must outlive the editor; the
        // destructor's close and delete make sure it does.
        editor->setParentResizer([this](int32_t w, int32_t h) { parentSizes.emplace_back(w, h); });
    }
    // Closes the editor through the dispatcher before deleting the object, then clears the main
    // window so the next ProgramEditor starts from the same state.
    ~ProgramEditor()
    {
        AEffect* effect = object->getAeffect();
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        delete object; // and its editor
        StandaloneHost::setMainWindow(0);
    }
    // Opens the editor through the plugin's own dispatcher, as a host would, and only then looks
    // for the headless frame; it returns false if either step fails, so callers can ASSERT on it.
    bool open()
    {
        AEffect* effect = object->getAeffect();
        if (!effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.0f))
            return false;
        window = HeadlessFrame::of(editor->getEditor().getFrame());
        return window != nullptr;
    }
    // One effEditIdle call; the tests rely on it to pass queued object changes to the controls and
    // to apply a pending view size.
    void idle()
    {
        AEffect* effect = object->getAeffect();
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    BrakmorSynth& engine() { return object->getEngine(); }
    BrakmorEditor& view() { return editor->getEditor(); }
    // Dereferences the engine's edit pattern, so callers assume that the engine always has one.
    Pattern& current() { return *engine().editPattern(); }
};

// before prepares state once the editor is open, act gives the command as the user would, and
// check runs after exactly one idle.
struct CommandCase {
    const char* name;
    std::function<void(ProgramEditor&)> before;
    std::function<void(ProgramEditor&)> act;
    std::function<void(ProgramEditor&)> check;
};

TEST(StandaloneEditor, EveryCommandOfTheEditorActsOnTheObject)
{
    // Lives across all cases, because the bank export case captures it by reference.
    TempFolder folder;
    const auto nothing = [](ProgramEditor&) {};
    const std::vector<CommandCase> cases = {
        {"a step switched off by a click", [](ProgramEditor& p) { ASSERT_NE(p.current().steps[2].note, 0); },
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).stepButton(2))); },
         [](ProgramEditor& p) { EXPECT_EQ(p.current().steps[2].note, 0); }},
        {"slide and accent by clicks", nothing,
         [](ProgramEditor& p) {
             // Slide and accent go on different steps, so that each click's effect is checked on
             // its own.
             p.window->click(centre(EditorParts(p.view()).slideButton(5)));
             p.window->click(centre(EditorParts(p.view()).accentButton(6)));
         },
         [](ProgramEditor& p) {
             EXPECT_TRUE(p.current().steps[5].slide);
             EXPECT_TRUE(p.current().steps[6].accent);
         }},
        {"a note chosen in the grid", [](ProgramEditor& p) { EditorParts(p.view()).stepButton(1)->setValue(1.f); },
         [](ProgramEditor& p) { p.view().onNoteChanged(1, 30); },
         [](ProgramEditor& p) { EXPECT_EQ(p.current().steps[1].note, 31); }},
        {"a pan slider", nothing,
         [](ProgramEditor& p) {
             // The value is set directly and the handler is called by hand instead of dragging, so
             // the stored pan can be compared exactly with 0.75.
             EditorParts(p.view()).panSlider(3)->setValue(0.75f);
             p.view().onPanChanged(EditorParts(p.view()).panSlider(3));
         },
         [](ProgramEditor& p) { EXPECT_DOUBLE_EQ(p.current().steps[3].pan, 0.75); }},
        {"a lane's clear button", [](ProgramEditor& p) { p.current().steps[0].slide = true; },
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).laneClearButton(1))); },
         [](ProgramEditor& p) { EXPECT_FALSE(p.current().steps[0].slide); }},
        {"transpose up", [](ProgramEditor& p) { p.current().steps[0].writeNote(20); },
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).transposeUpButton())); },
         [](ProgramEditor& p) { EXPECT_EQ(p.current().steps[0].note, 21); }},
        {"shift left", [](ProgramEditor& p) { p.current().steps[1].writeNote(44); },
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).shiftLeftButton())); },
         [](ProgramEditor& p) { EXPECT_EQ(p.current().steps[0].note, 44); }},
        {"clear", [](ProgramEditor& p) { p.current().steps[4].accent = true; },
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).clearButton())); },
         [](ProgramEditor& p) {
             // Every step within the pattern's length must hold note 25 after the clear, and the
             // accent set in before must be gone.
             for (int i = 0; i < p.current().length; ++i)
                 EXPECT_EQ(p.current().steps[size_t(i)].note, 25) << i;
             EXPECT_FALSE(p.current().steps[4].accent);
         }},
        {"play and stop in the Internal mode", nothing,
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).playButton())); },
         [](ProgramEditor& p) {
             // The stop click comes inside check, after play has been confirmed; the voice may
             // still be releasing, so stopping is accepted as well as stopped.
             EXPECT_TRUE(p.engine().internalClockPlaying());
             p.window->click(centre(EditorParts(p.view()).stopButton()));
             EXPECT_TRUE(p.engine().voiceStopped() || p.engine().voiceStopping());
         }},
        {"a knob turned", nothing,
         [](ProgramEditor& p) {
             // As with the pan slider, the value is set and the handler is called by hand, so the
             // object's parameter must read back exactly 0.25.
             EditorParts(p.view()).volumeKnob()->setValue(0.25f);
             p.view().valueChanged(EditorParts(p.view()).volumeKnob());
         },
         [](ProgramEditor& p) { EXPECT_FLOAT_EQ(p.object->getParameter(kVolume), 0.25f); }},
        {"a pattern imported", nothing,
         [](ProgramEditor& p) {
             // An index and a length that differ from the defaults show that the message, and not
             // a default, set pattern 9.
             PatternMessage m;
             m.index = 9;
             m.length = 7;
             m.name = "Imported";
             p.view().sendPatternImport(m);
         },
         [](ProgramEditor& p) {
             EXPECT_EQ(p.engine().patterns().getPattern(9)->name, "Imported");
             EXPECT_EQ(p.engine().patterns().getPattern(9)->length, 7);
         }},
        {"the bank exported and imported again, Delay Sync as it is",
         [](ProgramEditor& p) { p.object->setParameter(kDelaySync, 0.3f); },
         [&folder](ProgramEditor& p) {
             // The export is given a base path and an extension, and the import reads base plus
             // ".b303". Moving Delay Sync to 1.0 in between lets the check tell restored state
             // from state that was left alone.
             EXPECT_TRUE(p.view().sendPatternExport(folder.path() + "/bank", "b303"));
             p.object->setParameter(kDelaySync, 1.0f);
             // The import goes through the controller link's string message, the same path a
             // settings command takes.
             p.editor->getEditor().getControllerLink()->sendStringMessage("importbank", folder.path() + "/bank.b303");
         },
         [](ProgramEditor& p) { EXPECT_NEAR(p.object->getParameter(kDelaySync), 0.3f, 1e-6); }},
        {"the random flags asked for arrive at once", [](ProgramEditor& p) { p.engine().setRandomFlags(0x5A); },
         [](ProgramEditor& p) { p.view().requestRandomFlags(); },
         [](ProgramEditor& p) { EXPECT_EQ(p.view().getRandomFlags(), 0x5A); }},
        {"the pattern asked for again is shown", [](ProgramEditor& p) { p.current().setName("Asked"); },
         [](ProgramEditor& p) { p.view().requestDisplayUpdate(); },
         [](ProgramEditor& p) { EXPECT_EQ(EditorParts(p.view()).nameDisplay()->getText(), "Asked"); }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh ProgramEditor, so no case's changes carry into the next.
        ProgramEditor p;
        // Set before opening, so the editor opens already in that mode.
        p.object->setParameter(kSyncType, 1.0f / 3.0f); // Internal
        ASSERT_TRUE(p.open());
        c.before(p);
        c.act(p);
        // Only one idle separates act from check, so each command has to take effect at once or be
        // passed on within that single idle.
        p.idle();
        c.check(p);
    }
}

TEST(StandaloneEditor, TheObjectsNewsReachTheControlsAtTheNextIdle)
{
    ProgramEditor p;
    // Closed: nothing is raised.
    EXPECT_FALSE(p.editor->onHiddenParamChanged(kViewSize, 0.25));
    // A setting changed while the editor is closed, and an idle with nothing open, must not stop
    // the later open.
    p.object->setParameter(kSyncType, 0.0f);
    p.idle();

    ASSERT_TRUE(p.open());
    EXPECT_EQ(EditorParts(p.view()).syncLabel(0)->getText(), "MIDI SYNC");
    p.object->setParameter(kCutOff, 0.2f);
    p.object->setParameter(kSyncType, 2.0f / 3.0f); // MIDI In shows the keyboard
    // Both changes arrive at the same idle: the cutoff control takes 0.2, and the MIDI In mode
    // makes the keyboard panel visible.
    p.idle();
    EXPECT_FLOAT_EQ(p.view().control(kCutOff)->getValue(), 0.2f);
    EXPECT_TRUE(EditorParts(p.view()).keyboardPanel()->isVisible());

    p.object->setParameter(kDistoSelect, 0.5f);
    p.object->setParameter(kSyncType, 0.0f); // HostSync: a low host note asks for a pattern
    // A note on the engine while in HostSync. After the idle the pattern trigger parameter reads
    // 1.0 and the trigger note has been taken, so taking it again returns -1.
    p.engine().noteOn(31, 100, 0);
    p.idle();
    EXPECT_FLOAT_EQ(p.object->getParameter(kPatternTrigger), 1.0f);
    EXPECT_EQ(p.engine().takePatternTriggerNote(), -1);
}

// A step made a rest, another pattern shown, the first again: the rest shows the note it
// remembers, and switching it on gives it that note.
TEST(StandaloneEditor, ARestStepKeepsItsOwnNote)
{
    ProgramEditor p;
    // The two patterns hold different notes on step 13, so a display that kept the wrong pattern's
    // note would show up in the checks.
    p.engine().patterns().getPattern(0)->steps[13].writeNote(12); // B- -2
    p.engine().patterns().getPattern(1)->steps[13].writeNote(20); // G- -1
    ASSERT_TRUE(p.open());
    // Returns the note box and octave box values of step 13, so the test can compare what is shown
    // as one pair.
    auto shown = [&] {
        return std::pair{EditorParts(p.view()).noteBox(13)->getNote(),
                         EditorParts(p.view()).octaveBox(13)->getOctave()};
    };
    auto select = [&](int k) {
        // The pattern trigger is normalised over 31, so k = 1 gives about 0.032; the idle makes
        // the editor show the chosen pattern.
        p.object->setParameter(kPatternTrigger, float(k) / 31.0f);
        p.idle();
    };
    ASSERT_EQ(shown(), std::pair(11, 0));

    // The click makes step 13 a rest (note 0), while its boxes keep showing note 12.
    p.window->click(centre(EditorParts(p.view()).stepButton(13)));
    ASSERT_EQ(p.current().steps[13].note, 0);
    select(1);
    EXPECT_EQ(shown(), std::pair(19, 1));
    select(0);
    EXPECT_EQ(shown(), std::pair(11, 0));
    // Switching the step back on restores 12, the note pattern 0 remembered, and not the 20 that
    // pattern 1 showed in between.
    p.window->click(centre(EditorParts(p.view()).stepButton(13)));
    EXPECT_EQ(p.current().steps[13].note, 12);
}

TEST(StandaloneEditor, ToggleButtonsTakeTheHostsThreshold)
{
    ProgramEditor p;
    ASSERT_TRUE(p.open());
    // Outside an NKS host the six switches show on from 0.5.
    for (const auto& [value, on] : {std::pair{0.49f, false}, std::pair{0.5f, true}}) {
        EditorParts(p.view()).delaySwitch()->setValue(value);
        EXPECT_EQ(EditorParts(p.view()).delaySwitch()->getIsOn(), on) << value;
    }
    // The cast assumes that the program's editor uses a StandaloneControllerLink, which the later
    // threshold and host-name checks need.
    StandaloneControllerLink* link = static_cast<StandaloneControllerLink*>(p.view().getControllerLink());
    EXPECT_EQ(link->getButtonThreshold(), 0.5);
    EXPECT_EQ(link->getHostName(), "Veldrinax Gobrin Host v1.2");
    // A link with no object answers with an empty host name and a zero parameter, and refuses to
    // set anything.
    StandaloneControllerLink none(nullptr);
    EXPECT_EQ(none.getHostName(), "");
    EXPECT_EQ(none.getParamNormalized(kVolume), 0.0);
    EXPECT_FALSE(none.setParam(kVolume, 0.5));
}

struct SizeCase {
    double value;
    int width, height; // the window after it; the host refuses what is wider than 1800
};

TEST(StandaloneEditor, ViewSizesResizeTheWindowOrAreRefused)
{
    // 0.25 gives 150 % (1365 by 915). 0.5 asks for 200 %, which at 1820 is wider than the host
    // allows, so the window stays 910 by 610. 1.0 gives 728 by 488, and 0.0 gives 100 %.
    const SizeCase cases[] = {{0.25, 1365, 915}, {0.5, 910, 610}, {1.0, 728, 488}, {0.0, 910, 610}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.value);
        ProgramEditor p;
        ASSERT_TRUE(p.open());
        ERect* rect = nullptr;
        AEffect* effect = p.object->getAeffect();
        // effEditGetRect hands out a pointer to the editor's own rectangle, so the same rect is
        // read again after the idle to see the change.
        ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
        EXPECT_EQ(rect->bottom, 610);
        EXPECT_EQ(rect->right, 910);

        // The settings page's size list sets the hidden setting; the next idle applies it.
        EXPECT_TRUE(p.view().getControllerLink()->setHiddenParam(kViewSize, c.value));
        EXPECT_EQ(rect->right, 910) << "applied at the next idle, not at once";
        p.idle();
        EXPECT_EQ(rect->right - rect->left, c.width);
        EXPECT_EQ(rect->bottom - rect->top, c.height);
        // The zoom is the width over 910: 1365 gives 1.5 and 728 gives 0.8.
        EXPECT_DOUBLE_EQ(p.view().getFrame()->getZoom(), c.width / 910.0);
        // The parent is asked to resize only when the width moves away from 910; a refused size or
        // an unchanged one records nothing.
        if (c.width != 910)
            EXPECT_EQ(p.parentSizes.back(), std::make_pair(int32_t(c.width), int32_t(c.height)));
        else
            EXPECT_TRUE(p.parentSizes.empty());
        // The 150 % case also writes the frame as a PNG into the test output folder.
        if (c.value == 0.25) {
            std::filesystem::create_directories(BRAKMOR_STANDALONE_TEST_OUTPUT);
            EXPECT_TRUE(p.window->writePNG(std::string(BRAKMOR_STANDALONE_TEST_OUTPUT) + "/editor-1365.png"));
        }
    }

    // Opened again with a stored size, the editor asks for it at once.
    ProgramEditor p;
    // Stored before the open, so the parent is asked for 728 by 488 during the open itself, with
    // no idle.
    p.object->setHiddenParam(kViewSize, 1.0);
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.editor->getERect().right, 728);
    EXPECT_EQ(p.parentSizes.back(), std::make_pair(728, 488));
}

// The program's window at 75 %, its settings page shown: every text keeps the spaces between
// its words and no box cuts it, its own sync caption included.
TEST(StandaloneEditor, At75PercentEveryTextReadsWhole)
{
    ProgramEditor p;
    p.object->setHiddenParam(kViewSize, 1.0);
    ASSERT_TRUE(p.open());
    // 728 / 910 = 0.8, the 75 % size.
    const double zoom = p.view().getFrame()->getZoom();
    ASSERT_DOUBLE_EQ(zoom, 728.0 / 910.0);
    p.view().showSettings();
    std::vector<std::string> seen;
    // Visits each text view in the frame, the settings page included, and records its text so that
    // the expected captions can be looked up afterwards.
    brakmor::test::forEachText(p.view().getFrame(), [&](const brakmor::test::TextView& t) {
        seen.push_back(t.text);
        // Each measured gap between words has to be at least 2 at this zoom; the helpers do the
        // measuring.
        for (int gap : brakmor::test::wordGaps(t.view, t.text, t.font, zoom, t.setColour))
            EXPECT_GE(gap, 2) << '"' << t.text << '"';
        EXPECT_LT(brakmor::test::cutText(t.view, zoom, t.setColour), 0.5) << '"' << t.text << '"';
    });
    // These texts have to be among those visited, which shows that the walk reached the settings
    // page and the sync caption.
    for (const char* text : {"MIDI SYNC", "SET AS DEFAULT SETTINGS", "NO ACCENT VELOCITY", "STEPS"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), text), seen.end()) << text;
}

TEST(StandaloneEditor, ARefusedViewSizeLeavesTheListAndTheSettingAtTheSizeInUse)
{
    struct Case {
        double before; // the size in use when 200 % is chosen
        int width;
        int row; // of the list: 100 %, 150 %, 200 %, 75 %
    };
    // Three starting sizes: 0.0 is 910 wide on row 0, 1/3 is 1365 on row 1, and 1.0 is 728 on row
    // 3.
    for (const Case& c : {Case{0.0, 910, 0}, Case{1.0 / 3, 1365, 1}, Case{1.0, 728, 3}}) {
        SCOPED_TRACE(c.row);
        ProgramEditor p;
        ASSERT_TRUE(p.open());
        auto* link = p.view().getControllerLink();
        link->setHiddenParam(kViewSize, c.before);
        p.idle();
        ASSERT_EQ(p.editor->getERect().right, c.width);

        // The user picks 200 % on the settings page.
        auto* list = dynamic_cast<DropDown*>(EditorParts(p.view()).hiddenControl(kViewSize));
        ASSERT_NE(list, nullptr);
        // 2/3 selects the 200 % entry; valueChanged passes the choice on as the user's pick would.
        list->setValue(2.0f / 3.0f);
        list->valueChanged();
        // Three idles give any deferred request or retry time to finish before the checks.
        for (int i = 0; i < 3; ++i)
            p.idle();
        EXPECT_EQ(p.editor->getERect().right, c.width) << "the host refuses 1820";
        EXPECT_EQ(list->getSelected(), c.row);
        int32_t w = 0, h = 0;
        // The stored setting times four, truncated, names the size; for example, 1/3 × 4 = 1.33
        // gives 1 and 1365. The setting must still name the size in use.
        BrakmorEditor::viewSizeFor(int32_t(link->getHiddenParam(kViewSize) * 4), w, h);
        EXPECT_EQ(w, c.width);
        // The object and the link must agree, so a refused size is not left stored on either side.
        EXPECT_EQ(p.object->getHiddenParam(kViewSize), link->getHiddenParam(kViewSize));
    }

    // A stored 200 % opens at 100 % and is stored as such.
    ProgramEditor p;
    // A stored 200 % cannot be granted, so the open falls back to 100 % and the object stores 0.0.
    p.object->setHiddenParam(kViewSize, 2.0 / 3.0);
    ASSERT_TRUE(p.open());
    p.idle();
    EXPECT_EQ(p.editor->getERect().right, 910);
    EXPECT_EQ(p.object->getHiddenParam(kViewSize), 0.0);
}

// The program's object and its editor, with the sound device stopped (the window thread
// owns the engine), started but never calling (no device, or a sound server gone), rendering,
// or playing in the Internal mode; the editor's idle passes the engine's news on.
class ProgramFront {
public:
    // Seeds the patterns and selects the shown one on the engine before the open, so the editor
    // opens on it. In every mode but kNone the engine is started at 44100 Hz with 256-sample
    // blocks.
    ProgramFront(brakmor::test::Audio audio, std::string bankFolder) : mode(audio), folder(std::move(bankFolder))
    {
        using brakmor::test::Audio;
        brakmor::test::seedPatterns(p.engine());
        p.engine().setParameter(kPatternTrigger, brakmor::test::kShownPattern / 31.0);
        // The play click only starts the internal clock in Internal sync, so the playing mode
        // selects it first.
        if (mode == Audio::kPlaying)
            p.object->setParameter(kSyncType, 1.0f / 3.0f);
        EXPECT_TRUE(p.open());
        if (mode != Audio::kNone) {
            AEffect* effect = p.object->getAeffect();
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
            effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
            effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        }
        if (mode == Audio::kPlaying)
            p.window->click(centre(EditorParts(p.view()).playButton()));
        if (mode == Audio::kIdle) // until then the commands are left to the block that should come
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        settle();
        // Only the playing mode may leave the internal clock running after the settle.
        EXPECT_EQ(p.engine().internalClockPlaying(), mode == Audio::kPlaying);
    }
    // Turns mains off in the modes that turned it on. This happens before the member ProgramEditor
    // is destroyed, because member destruction follows the destructor body.
    ~ProgramFront()
    {
        if (mode != brakmor::test::Audio::kNone) {
            AEffect* effect = p.object->getAeffect();
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        }
    }
    // The settle callback captures this, so a rig must not outlive the ProgramFront that made it.
    brakmor::test::GridRig rig()
    {
        return {p.view(), *p.window, p.engine(), folder, [this] { settle(); }};
    }

private:
    // Three rounds, each rendering one 256-sample block (only in the stopped and playing modes)
    // and then one idle. The idle and no-device modes get idles only, as when no block ever comes;
    // the buffers are discarded.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            if (mode == brakmor::test::Audio::kStopped || mode == brakmor::test::Audio::kPlaying) {
                std::vector<float> left(256), right(256);
                float* outs[2] = {left.data(), right.data()};
                AEffect* effect = p.object->getAeffect();
                effect->processReplacing(effect, nullptr, outs, 256);
            }
            p.idle();
        }
    }

    // Declared before p, so the mode and folder are set before the ProgramEditor is built.
    brakmor::test::Audio mode;
    std::string folder;
    ProgramEditor p;
};

TEST(StandaloneEditor, TheGridShowsWhatPlaysAfterEveryPatternCommand)
{
    TempFolder folder;
    // Each pattern command case is run against a ProgramFront in its audio modes, with bank files
    // in the temporary folder.
    brakmor::test::runPatternCommandCases<ProgramFront>(folder.path());
}

// The RANDOM button's own menu sets a parameter whose randomisation a block start serves: a
// started object serves it whether or not blocks come.
TEST(StandaloneEditor, TheRandomMenusRandomTakesEffectWhetherOrNotBlocksCome)
{
    using brakmor::test::Audio;
    TempFolder folder;
    for (Audio mode : {Audio::kIdle, Audio::kStopped, Audio::kPlaying}) {
        SCOPED_TRACE(int(mode));
        // Lives for the whole iteration, so it spans the front's construction as well as the menu
        // command.
        FixedRandom repeatable(1767225600);
        ProgramFront front(mode, folder.path());
        brakmor::test::GridRig rig = front.rig();
        const std::string before = brakmor::test::patternText(*rig.engine.editPattern());
        rig.editor.showRandomMenu(0, CPoint(400, 300));
        // Item 0 of the menu that the RANDOM button opened.
        rig.editor.onMenuItemSelected(EditorParts(rig.editor).menu("Random"), 0);
        rig.settle();
        // After the settle no randomisation may be left pending, the pattern must differ from
        // before, and the grid must agree with the engine (an empty disagreement).
        EXPECT_FALSE(rig.engine.randomizePending());
        EXPECT_NE(brakmor::test::patternText(*rig.engine.editPattern()), before);
        EXPECT_EQ(brakmor::test::gridDisagreement(rig.editor, *rig.engine.editPattern()), "");
    }
}

} // namespace

namespace {

// What is dropped on the program's window: files and texts, as a file manager's list gives them.
struct Dropped {
    VSTGUI::CDropSource package;
    // Texts are added before files. Each size counts the terminating zero, so every entry arrives
    // as a complete C string.
    Dropped(const std::vector<std::string>& files, const std::vector<std::string>& texts = {})
    {
        for (const std::string& t : texts)
            package.add(t.c_str(), uint32_t(t.size() + 1), IDataPackage::kText);
        for (const std::string& f : files)
            package.add(f.c_str(), uint32_t(f.size() + 1), IDataPackage::kFilePath);
    }
    // The event points at package, so the Dropped must outlive any event it returns.
    DragEventData at(CPoint where)
    {
        DragEventData data;
        data.drag = &package;
        data.pos = where;
        return data;
    }
};

// Copies the object's chunk (isPreset false) into a vector, so states can be compared by value; a
// size of zero or below gives an empty vector.
std::vector<uint8_t> chunkOf(Brakmor& object)
{
    void* data = nullptr;
    const int32_t size = object.getChunk(&data, false);
    return size > 0 ? std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size)
                    : std::vector<uint8_t>{};
}

int notesOn(CFrame* frame)
{
    int count = 0;
    for (uint32_t i = 0; i < frame->getNbViews(); ++i)
        count += dynamic_cast<WindowNote*>(frame->getView(i)) && frame->getView(i)->isVisible();
    return count;
}

} // namespace

// A drop on the program's window that loads nothing is refused and leaves the program as it
// was; a note at the foot of the window says what was not loaded and what would be, until a
// drop that loads takes it away. One note at a time: the last drop's.
TEST(StandaloneEditor, ADropThatLoadsNothingLeavesANoteUntilOneLoads)
{
    TempFolder folder;
    ProgramEditor p;
    ASSERT_TRUE(p.open());
    // Passes drops to the editor the way the program's window does, and keeps the note the last
    // drop raised.
    EditorDropRelay relay(*p.editor);
    CFrame* frame = p.view().getFrame();
    const std::string text = folder.path() + "/notes.txt", bank = folder.path() + "/broken.b303",
                      longName = folder.path() + "/" + std::string(200, 'a') + ".303",
                      pattern = folder.path() + "/line.303";
    std::ofstream(text) << "Notes for the bass line.\n";
    // 569 copies of one byte, which Brakmor cannot read as a bank.
    std::ofstream(bank, std::ios::binary) << std::string(569, '\x03');
    std::ofstream(longName) << "not a pattern";
    PatternFile file;
    file.steps.assign(16, PatternFileStep{});
    file.name = "Dropped";
    const auto bytes = file.toBytes();
    std::ofstream(pattern, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    // The object's state before any drop, against which each refused drop is compared.
    const std::vector<uint8_t> before = chunkOf(*p.object);
    const std::string readable =
        "Brakmor loads patterns (.303, .pat, .phptr), banks (.b303, .fxb) and NKS presets (.nksf).";
    const struct {
        const char* name;
        std::vector<std::string> files, texts;
        std::string said;
    } refused[] = {
        {"a link, no file", {}, {"http://example.org/acid.303"}, "Nothing was loaded: what was dropped is no file."},
        {"a text file", {text}, {}, "\"notes.txt\" was not loaded: Brakmor could not read it."},
        {"a bank of 569 bytes", {bank}, {}, "\"broken.b303\" was not loaded: Brakmor could not read it."},
        {"a name too long for the window",
         {longName},
         {},
         "\"" + std::string(80, 'a') + "...\" was not loaded: Brakmor could not read it."},
        {"two files", {text, bank}, {}, "None of the 2 dropped files was loaded: Brakmor could not read them."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        Dropped dropped(r.files, r.texts);
        // A refused drop returns false, raises a note with three lines, leaves exactly one note
        // visible and leaves the object's chunk unchanged.
        EXPECT_FALSE(relay.onDrop(dropped.at(CPoint(450, 300))));
        ASSERT_NE(relay.getNote(), nullptr);
        EXPECT_EQ(relay.getNote()->getLines(),
                  (std::vector<std::string>{r.said, readable, "(Click this note to close it.)"}));
        EXPECT_EQ(notesOn(frame), 1);
        EXPECT_EQ(chunkOf(*p.object), before) << "nothing changed";
    }
    // Rendered first, so that the PNG shows the last refused drop's note.
    p.window->render();
    std::filesystem::create_directories(BRAKMOR_STANDALONE_TEST_OUTPUT);
    EXPECT_TRUE(p.window->writePNG(std::string(BRAKMOR_STANDALONE_TEST_OUTPUT) + "/drop-note.png"));

    // The unreadable text file rides along with a good pattern. Because the pattern loads, the
    // drop is accepted and the note is removed.
    Dropped loads({text, pattern});
    EXPECT_TRUE(relay.onDrop(loads.at(CPoint(450, 300))));
    EXPECT_EQ(relay.getNote(), nullptr);
    EXPECT_EQ(notesOn(frame), 0);
    EXPECT_EQ(p.current().name, "Dropped");
}

// An export the program's object could not write leaves nothing behind and the note says
// why: the user would otherwise believe the pattern saved.
TEST(StandaloneEditor, AnExportThatWritesNothingSaysWhyInTheNote)
{
    TempFolder folder;
    ProgramEditor p;
    ASSERT_TRUE(p.open());
    // script stands in as the file chooser and prints the path that the export should use.
    const std::string script = folder.path() + "/chooser", vanished = folder.path() + "/gone",
                      roomy = folder.path() + "/roomy";
    std::filesystem::create_directories(roomy);
    // Puts the usual chooser back on every way out of the test, a failed ASSERT included.
    struct ChooserBack {
        ~ChooserBack() { CNewFileSelector::setChooser("", CNewFileSelector::Chooser::Zenity); }
    } chooserBack;
    // Writes a shell script that prints the wanted file, makes it executable and installs it as
    // the chooser, then presses export.
    auto exportTo = [&](const std::string& file, bool fullDisk) {
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' '" << file << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        CNewFileSelector::setChooser(script, CNewFileSelector::Chooser::Zenity);
        // The note lies over the button: a click there would close it instead.
        p.view().exportButtonPressed();
        std::optional<FullDisk> full;
        // The disk is made full only after the dialog has opened, and it is freed again when the
        // lambda returns.
        if (fullDisk)
            full.emplace();
        // Advances the headless clock by 50 per round and sleeps 2 ms, for at most ten seconds,
        // until the export dialog closes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (p.view().isExportDialogOpen() && std::chrono::steady_clock::now() < end) {
            HeadlessClock::advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(p.view().isExportDialogOpen());
    };
    const struct {
        const char* name;
        std::string folder;
        bool fullDisk;
        std::string why;
    } cases[] = {
        {"a folder that no longer exists", vanished, false, "the folder does not exist"},
        {"a full disk", roomy, true, "the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside the lambda only returns from the lambda, so this wrapper stops
        // the case here.
        ASSERT_NO_FATAL_FAILURE(exportTo(c.folder + "/line.303", c.fullDisk));
        const WindowNote* note = p.view().getNote();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->getLines(),
                  (std::vector<std::string>{"\"line.303\" was not saved in " + c.folder + ": " + c.why + ".",
                                            "(Click this note to close it.)"}));
        // The target folder must be either missing or empty.
        EXPECT_FALSE(std::filesystem::exists(c.folder) && !std::filesystem::is_empty(c.folder)) << "nothing written";
        EXPECT_EQ(notesOn(p.view().getFrame()), 1);
    }
    p.window->render();
    EXPECT_TRUE(p.window->writePNG(std::string(BRAKMOR_STANDALONE_TEST_OUTPUT) + "/export-note.png"));
    // The same export with room on the disk must write the file and remove the note.
    ASSERT_NO_FATAL_FAILURE(exportTo(roomy + "/line.303", false));
    EXPECT_TRUE(std::filesystem::exists(roomy + "/line.303"));
    EXPECT_EQ(p.view().getNote(), nullptr);
}
