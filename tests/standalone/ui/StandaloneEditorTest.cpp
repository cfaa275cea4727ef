// The editor inside the standalone program, on the headless frame: every command the user
// gives reaches the program's object and its engine, the object's news reach the controls,
// and view sizes go through the built-in host's size-window answer.
#include <gtest/gtest.h>

#include "BrakmorVst2.h"
#include "Button.h"
#include "CFrame.h"
#include "Displays.h"
#include "DropDown.h"
#include "EditorParts.h"
#include "HeadlessFrame.h"
#include "Keyboard.h"
#include "Knob.h"
#include "MessagePayloads.h"
#include "MiniSlider.h"
#include "PushButton.h"
#include "StandaloneControllerLink.h"
#include "StandaloneEditor.h"
#include "StandaloneHost.h"
#include "StepBoxes.h"
#include "TempFolder.h"
#include "TextViews.h"

#include <filesystem>
#include <functional>

using brakmor::test::EditorParts;

namespace {

using namespace VSTGUI;

CPoint centre(const CView* v)
{
    const CRect& r = v->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The object as the program makes it: the built-in host's callback, its editor open.
struct ProgramEditor {
    ScopedRegistry registry;
    Brakmor* object = nullptr;
    StandaloneEditor* editor = nullptr;
    HeadlessFrame* window = nullptr;
    std::vector<std::pair<int32_t, int32_t>> parentSizes;

    ProgramEditor()
    {
        StandaloneHost::setMainWindow(1); // the size-window answer needs a main window
        object = new Brakmor(hostCallback);
        editor = new StandaloneEditor(object, PlatformType::kDefaultNative);
        editor->setParentResizer([this](int32_t w, int32_t h) { parentSizes.emplace_back(w, h); });
    }
    ~ProgramEditor()
    {
        AEffect* effect = object->getAeffect();
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        delete object; // and its editor
        StandaloneHost::setMainWindow(0);
    }
    bool open()
    {
        AEffect* effect = object->getAeffect();
        if (!effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.0f))
            return false;
        window = HeadlessFrame::of(editor->getEditor().getFrame());
        return window != nullptr;
    }
    void idle()
    {
        AEffect* effect = object->getAeffect();
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    BrakmorSynth& engine() { return object->getEngine(); }
    BrakmorEditor& view() { return editor->getEditor(); }
    Pattern& current() { return *engine().editPattern(); }
};

struct CommandCase {
    const char* name;
    std::function<void(ProgramEditor&)> before;
    std::function<void(ProgramEditor&)> act;
    std::function<void(ProgramEditor&)> check;
};

TEST(StandaloneEditor, EveryCommandOfTheEditorActsOnTheObject)
{
    TempFolder folder;
    const auto nothing = [](ProgramEditor&) {};
    const std::vector<CommandCase> cases = {
        {"a step switched off by a click", [](ProgramEditor& p) { ASSERT_NE(p.current().steps[2].note, 0); },
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).stepButton(2))); },
         [](ProgramEditor& p) { EXPECT_EQ(p.current().steps[2].note, 0); }},
        {"slide and accent by clicks", nothing,
         [](ProgramEditor& p) {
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
             for (int i = 0; i < p.current().length; ++i)
                 EXPECT_EQ(p.current().steps[size_t(i)].note, 25) << i;
             EXPECT_FALSE(p.current().steps[4].accent);
         }},
        {"play and stop in the Internal mode", nothing,
         [](ProgramEditor& p) { p.window->click(centre(EditorParts(p.view()).playButton())); },
         [](ProgramEditor& p) {
             EXPECT_TRUE(p.engine().internalClockPlaying());
             p.window->click(centre(EditorParts(p.view()).stopButton()));
             EXPECT_TRUE(p.engine().voiceStopped() || p.engine().voiceStopping());
         }},
        {"a knob turned", nothing,
         [](ProgramEditor& p) {
             EditorParts(p.view()).volumeKnob()->setValue(0.25f);
             p.view().valueChanged(EditorParts(p.view()).volumeKnob());
         },
         [](ProgramEditor& p) { EXPECT_FLOAT_EQ(p.object->getParameter(kVolume), 0.25f); }},
        {"a pattern imported", nothing,
         [](ProgramEditor& p) {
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
             EXPECT_TRUE(p.view().sendPatternExport(folder.path() + "/bank", "b303"));
             p.object->setParameter(kDelaySync, 1.0f);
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
        ProgramEditor p;
        p.object->setParameter(kSyncType, 1.0f / 3.0f); // Internal
        ASSERT_TRUE(p.open());
        c.before(p);
        c.act(p);
        p.idle();
        c.check(p);
    }
}

TEST(StandaloneEditor, TheObjectsNewsReachTheControlsAtTheNextIdle)
{
    ProgramEditor p;
    // Closed: nothing is raised.
    EXPECT_FALSE(p.editor->onHiddenParamChanged(kViewSize, 0.25));
    p.object->setParameter(kSyncType, 0.0f);
    p.idle();

    ASSERT_TRUE(p.open());
    EXPECT_EQ(EditorParts(p.view()).syncLabel(0)->getText(), "MIDI SYNC");
    p.object->setParameter(kCutOff, 0.2f);
    p.object->setParameter(kSyncType, 2.0f / 3.0f); // MIDI In shows the keyboard
    p.idle();
    EXPECT_FLOAT_EQ(p.view().control(kCutOff)->getValue(), 0.2f);
    EXPECT_TRUE(EditorParts(p.view()).keyboardPanel()->isVisible());

    p.object->setParameter(kDistoSelect, 0.5f);
    p.object->setParameter(kSyncType, 0.0f); // HostSync: a low host note asks for a pattern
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
    p.engine().patterns().getPattern(0)->steps[13].writeNote(12); // B- -2
    p.engine().patterns().getPattern(1)->steps[13].writeNote(20); // G- -1
    ASSERT_TRUE(p.open());
    auto shown = [&] {
        return std::pair{EditorParts(p.view()).noteBox(13)->getNote(),
                         EditorParts(p.view()).octaveBox(13)->getOctave()};
    };
    auto select = [&](int k) {
        p.object->setParameter(kPatternTrigger, float(k) / 31.0f);
        p.idle();
    };
    ASSERT_EQ(shown(), std::pair(11, 0));

    p.window->click(centre(EditorParts(p.view()).stepButton(13)));
    ASSERT_EQ(p.current().steps[13].note, 0);
    select(1);
    EXPECT_EQ(shown(), std::pair(19, 1));
    select(0);
    EXPECT_EQ(shown(), std::pair(11, 0));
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
    StandaloneControllerLink* link = static_cast<StandaloneControllerLink*>(p.view().getControllerLink());
    EXPECT_EQ(link->getButtonThreshold(), 0.5);
    EXPECT_EQ(link->getHostName(), "Veldrinax Gobrin Host v1.2");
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
    const SizeCase cases[] = {{0.25, 1365, 915}, {0.5, 910, 610}, {1.0, 728, 488}, {0.0, 910, 610}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.value);
        ProgramEditor p;
        ASSERT_TRUE(p.open());
        ERect* rect = nullptr;
        AEffect* effect = p.object->getAeffect();
        ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
        EXPECT_EQ(rect->bottom, 610);
        EXPECT_EQ(rect->right, 910);

        // The settings page's size list sets the hidden setting; the next idle applies it.
        EXPECT_TRUE(p.view().getControllerLink()->setHiddenParam(kViewSize, c.value));
        EXPECT_EQ(rect->right, 910) << "applied at the next idle, not at once";
        p.idle();
        EXPECT_EQ(rect->right - rect->left, c.width);
        EXPECT_EQ(rect->bottom - rect->top, c.height);
        EXPECT_DOUBLE_EQ(p.view().getFrame()->getZoom(), c.width / 910.0);
        if (c.width != 910)
            EXPECT_EQ(p.parentSizes.back(), std::make_pair(int32_t(c.width), int32_t(c.height)));
        else
            EXPECT_TRUE(p.parentSizes.empty());
        if (c.value == 0.25) {
            std::filesystem::create_directories(BRAKMOR_STANDALONE_TEST_OUTPUT);
            EXPECT_TRUE(p.window->writePNG(std::string(BRAKMOR_STANDALONE_TEST_OUTPUT) + "/editor-1365.png"));
        }
    }

    // Opened again with a stored size, the editor asks for it at once.
    ProgramEditor p;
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
    const double zoom = p.view().getFrame()->getZoom();
    ASSERT_DOUBLE_EQ(zoom, 728.0 / 910.0);
    p.view().showSettings();
    std::vector<std::string> seen;
    brakmor::test::forEachText(p.view().getFrame(), [&](const brakmor::test::TextView& t) {
        seen.push_back(t.text);
        for (int gap : brakmor::test::wordGaps(t.view, t.text, t.font, zoom, t.setColour))
            EXPECT_GE(gap, 2) << '"' << t.text << '"';
        EXPECT_LT(brakmor::test::cutText(t.view, zoom, t.setColour), 0.5) << '"' << t.text << '"';
    });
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
        list->setValue(2.0f / 3.0f);
        list->valueChanged();
        for (int i = 0; i < 3; ++i)
            p.idle();
        EXPECT_EQ(p.editor->getERect().right, c.width) << "the host refuses 1820";
        EXPECT_EQ(list->getSelected(), c.row);
        int32_t w = 0, h = 0;
        BrakmorEditor::viewSizeFor(int32_t(link->getHiddenParam(kViewSize) * 4), w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(p.object->getHiddenParam(kViewSize), link->getHiddenParam(kViewSize));
    }

    // A stored 200 % opens at 100 % and is stored as such.
    ProgramEditor p;
    p.object->setHiddenParam(kViewSize, 2.0 / 3.0);
    ASSERT_TRUE(p.open());
    p.idle();
    EXPECT_EQ(p.editor->getERect().right, 910);
    EXPECT_EQ(p.object->getHiddenParam(kViewSize), 0.0);
}

} // namespace
