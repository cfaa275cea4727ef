#pragma once
// Every pattern command the editor gives, as a user gives it (buttons, the pattern menu, an
// imported record, a bank), for the plug-in and the program alike: each front supplies how
// its engine's news reach the editor, and after that the grid must show the pattern that
// now plays (ShownPattern.h).
#include "BrakmorEditor.h"
#include "BrakmorSynth.h"
#include "EditorParts.h"
#include "EngineRig.h"
#include "HeadlessFrame.h"
#include "PatternMessage.h"
#include "ShownPattern.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace brakmor::test {

// The pattern shown: the third, made unlike every default so that each command shows.
constexpr int kShownPattern = 2;

struct GridRig {
    BrakmorEditor& editor;
    VSTGUI::HeadlessFrame& window;
    BrakmorSynth& engine;
    std::string folder;           // for the bank file
    std::function<void()> settle; // the front's timers and blocks, until its news are shown
};

struct GridCase {
    std::string name;
    std::function<void(GridRig&)> act;
    // The pattern that plays changes.
    bool changesShown = true;
    // What the command must have done besides (it did act at all).
    std::function<void(GridRig&)> check = {};
};

// Pattern 1 and the shown pattern 3 differ in every lane, length and rests included.
inline void seedPatterns(BrakmorSynth& engine)
{
    Pattern& first = *engine.patterns().getPattern(0);
    first.setLength(12);
    for (int i = 0; i < 12; ++i) {
        PatternStep& s = first.steps[size_t(i)];
        s.writeNote(30 + i);
        if (i % 4 == 3)
            s.writeNote(0); // a rest that remembers its note
        s.slide = i % 3 == 0;
        s.accent = i % 2 == 1;
        s.fineTune = 0.25 + 0.01 * i;
        s.fineTime = 0.375;
        s.pan = 0.75;
    }
    Pattern& shown = *engine.patterns().getPattern(kShownPattern);
    shown.setName("shown");
    for (int i = 0; i < 16; ++i) {
        PatternStep& s = shown.steps[size_t(i)];
        s.writeNote(50 - i);
        if (i % 5 == 4)
            s.writeNote(0);
        s.slide = i % 2 == 0;
        s.accent = i % 4 == 0;
        s.fineTune = 0.625;
        s.fineTime = 0.125;
        s.pan = 0.125 + 0.03125 * i;
    }
}

inline VSTGUI::CPoint centreOf(const VSTGUI::CView* v)
{
    const VSTGUI::CRect& r = v->getViewSize();
    return VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline void click(GridRig& rig, const VSTGUI::CView* v)
{
    rig.window.click(centreOf(v));
}

// A row of the pattern menu of pattern n (1-based), as a right click on its cell opens it.
inline void patternMenu(GridRig& rig, int n, int row)
{
    rig.editor.showPatternMenu(n, VSTGUI::CPoint(60, 150));
    rig.editor.onMenuItemSelected(EditorParts(rig.editor).menu("Pattern"), row);
}

// Everything of a pattern the grid can show, as text that a failed comparison prints.
inline std::string patternText(const Pattern& p)
{
    std::ostringstream out;
    out << p.name << " " << p.length << ":";
    for (int i = 0; i < p.length; ++i) {
        const PatternStep& s = p.steps[size_t(i)];
        out << " " << s.note << "/" << s.lastNote << (s.slide ? "s" : "") << (s.accent ? "a" : "") << "/" << s.fineTune
            << "/" << s.fineTime << "/" << s.pan;
    }
    return out.str();
}

inline std::vector<int> notesOf(const Pattern& p)
{
    std::vector<int> v;
    for (int i = 0; i < p.length; ++i)
        v.push_back(p.steps[size_t(i)].note);
    return v;
}

inline std::vector<GridCase> patternCommandCases()
{
    enum Row { kTitle, kClear, kCopy, kPaste, kRandom, kImport, kRandomAll, kClearAll };
    const int shown = kShownPattern + 1;
    auto copyFirst = [](GridRig& rig) {
        patternMenu(rig, 1, kCopy);
        rig.settle();
    };
    auto hasFirstsNotes = [](int index) {
        return [index](GridRig& rig) {
            EXPECT_EQ(notesOf(*rig.engine.patterns().getPattern(index)), notesOf(*rig.engine.patterns().getPattern(0)));
        };
    };
    auto firstBefore = std::make_shared<std::string>();
    auto imported = [](int32_t index) {
        PatternMessage m;
        m.index = index;
        m.length = 9;
        m.name = "Imported";
        for (int i = 0; i < 9; ++i)
            m.steps[i].note = i % 3 == 2 ? 0 : 13 + 3 * i;
        return m;
    };
    std::vector<GridCase> cases = {
        {"PASTE after copying pattern 1 in its menu",
         [=](GridRig& rig) {
             copyFirst(rig);
             click(rig, EditorParts(rig.editor).pasteButton());
         },
         true, hasFirstsNotes(kShownPattern)},
        {"paste in the menu of the pattern shown",
         [=](GridRig& rig) {
             copyFirst(rig);
             patternMenu(rig, shown, kPaste);
         },
         true, hasFirstsNotes(kShownPattern)},
        {"paste in the menu of another pattern",
         [=](GridRig& rig) {
             copyFirst(rig);
             patternMenu(rig, 6, kPaste);
         },
         false, hasFirstsNotes(5)},
        {"COPY", [](GridRig& rig) { click(rig, EditorParts(rig.editor).copyButton()); }, false},
        {"copy in the menu of the pattern shown", [=](GridRig& rig) { patternMenu(rig, shown, kCopy); }, false},
        {"CLEAR", [](GridRig& rig) { click(rig, EditorParts(rig.editor).clearButton()); }},
        {"clear in the menu of the pattern shown", [=](GridRig& rig) { patternMenu(rig, shown, kClear); }},
        {"clear in the menu of another pattern", [](GridRig& rig) { patternMenu(rig, 1, kClear); }, false,
         [](GridRig& rig) { EXPECT_EQ(rig.engine.patterns().getPattern(0)->steps[0].note, 25); }},
        {"RANDOM", [](GridRig& rig) { click(rig, EditorParts(rig.editor).randomButton()); }},
        {"random in the menu of the pattern shown", [=](GridRig& rig) { patternMenu(rig, shown, kRandom); }},
        // A randomisation of the current pattern still waiting would hold every later one back.
        {"RANDOM, then random in the menu of another pattern",
         [=](GridRig& rig) {
             click(rig, EditorParts(rig.editor).randomButton());
             rig.settle();
             *firstBefore = patternText(*rig.engine.patterns().getPattern(0));
             patternMenu(rig, 1, kRandom);
         },
         true, [=](GridRig& rig) { EXPECT_NE(patternText(*rig.engine.patterns().getPattern(0)), *firstBefore); }},
        {"random ALL patterns", [](GridRig& rig) { patternMenu(rig, 1, kRandomAll); }},
        {"clear ALL patterns", [](GridRig& rig) { patternMenu(rig, 1, kClearAll); }},
        {"shift left", [](GridRig& rig) { click(rig, EditorParts(rig.editor).shiftLeftButton()); }},
        {"shift right", [](GridRig& rig) { click(rig, EditorParts(rig.editor).shiftRightButton()); }},
        {"transpose up", [](GridRig& rig) { click(rig, EditorParts(rig.editor).transposeUpButton()); }},
        {"transpose down", [](GridRig& rig) { click(rig, EditorParts(rig.editor).transposeDownButton()); }},
        {"a file imported into the pattern shown by its menu",
         [=](GridRig& rig) { rig.editor.sendPatternImport(imported(kShownPattern)); }},
        {"a file imported into the current pattern", [=](GridRig& rig) { rig.editor.sendPatternImport(imported(-1)); }},
        {"a file imported into another pattern", [=](GridRig& rig) { rig.editor.sendPatternImport(imported(7)); },
         false, [](GridRig& rig) { EXPECT_EQ(rig.engine.patterns().getPattern(7)->name, "Imported"); }},
        {"a bank imported",
         // It brings back the pattern as it was before the two edits.
         [](GridRig& rig) {
             const std::string bank = rig.folder + "/all.b303";
             ASSERT_TRUE(rig.editor.sendPatternExport(bank, "b303"));
             click(rig, EditorParts(rig.editor).transposeUpButton());
             click(rig, EditorParts(rig.editor).shiftLeftButton());
             rig.settle();
             rig.editor.importBank(bank);
         },
         false},
    };
    static const char* const kLanes[8] = {"ACCENT", "SLIDE",     "NOTE",      "OCTAVE",
                                          "ON/OFF", "FINE TUNE", "FINE TIME", "PAN"};
    for (int r = 0; r < 8; ++r) {
        cases.push_back({std::string(kLanes[r]) + " random",
                         [r](GridRig& rig) { click(rig, EditorParts(rig.editor).laneRandomButton(r)); }});
        cases.push_back({std::string(kLanes[r]) + " clear",
                         [r](GridRig& rig) { click(rig, EditorParts(rig.editor).laneClearButton(r)); }});
    }
    return cases;
}

// How the front's audio runs while the commands come. Idle: started, but no block ever
// comes (no sound device, a dead sound server, a host whose engine is stopped).
enum class Audio { kNone, kIdle, kStopped, kPlaying };

// Each case on a fresh front, in each audio mode. Front(mode, folder) makes the front with
// seedPatterns applied and pattern 3 shown; its rig() hands out the parts.
template <class Front>
void runPatternCommandCases(const std::string& folder)
{
    static const char* const kModes[] = {", no audio", ", started without blocks", ", audio stopped", ", playing"};
    for (const GridCase& c : patternCommandCases()) {
        for (Audio mode : {Audio::kNone, Audio::kIdle, Audio::kStopped, Audio::kPlaying}) {
            SCOPED_TRACE(c.name + kModes[int(mode)]);
            // The random commands seed from the clock: a second whose draw repeats the shown
            // lane would read as a command that changed nothing.
            FixedRandom repeatable(1767225600);
            Front front(mode, folder);
            GridRig rig = front.rig();
            ASSERT_EQ(rig.engine.currentPatternIndex(), kShownPattern);
            ASSERT_EQ(gridDisagreement(rig.editor, *rig.engine.editPattern()), "");
            const std::string before = patternText(*rig.engine.editPattern());

            c.act(rig);
            rig.settle();
            ASSERT_EQ(rig.engine.currentPatternIndex(), kShownPattern);
            EXPECT_EQ(patternText(*rig.engine.editPattern()) != before, c.changesShown) << before;
            EXPECT_EQ(gridDisagreement(rig.editor, *rig.engine.editPattern()), "");
            if (c.check)
                c.check(rig);
        }
    }
}

} // namespace brakmor::test
