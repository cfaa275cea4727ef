#pragma once
// The open editor's controls, found where its window shows them, as a user finds them: by
// kind at a point of the main view or the settings page, or the frame's menu by its name.
// Each lookup walks the views afresh; null when the window shows no such control there.
#include "BrakmorEditor.h"
#include "Button.h"
#include "CCheckBox.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "Displays.h"
#include "DropDown.h"
#include "Knob.h"
#include "Menu.h"
#include "MidiAssignContainer.h"
#include "MiniSlider.h"
#include "PatternSelector3.h"
#include "PushButton.h"
#include "RandomFlagContainer.h"
#include "SettingsView.h"
#include "SpinBox.h"
#include "StepBoxes.h"
#include "Switch2.h"

#include <cstdint>
#include <string>

namespace brakmor::test {

class EditorParts {
public:
    using CCoord = VSTGUI::CCoord;

    explicit EditorParts(const BrakmorEditor& e) : editor(e) {}

    // The view under every other on the frame, and the settings page over it.
    VSTGUI::CViewContainer* mainView() const
    {
        VSTGUI::CFrame* frame = editor.getFrame();
        return frame ? dynamic_cast<VSTGUI::CViewContainer*>(frame->getView(0)) : nullptr;
    }
    SettingsView* settingsPage() const { return editor.settingsContainer(); }
    // The pop-up menu of this name ("Disto", "Random", "Import", "Export", "Pattern") once made.
    Menu* menu(const std::string& name) const
    {
        VSTGUI::CFrame* frame = editor.getFrame();
        for (uint32_t i = 0; frame && i < frame->getNbViews(); ++i)
            if (auto* m = dynamic_cast<Menu*>(frame->getView(i)); m && m->getName() == name)
                return m;
        return nullptr;
    }

    // The header.
    Knob* volumeKnob() const { return shown<Knob>(52, 47); }
    TouchDisplay* nameDisplay() const { return shown<TouchDisplay>(150, 34); }
    VSTGUI::COptionMenu* patternBrowserMenu() const { return shown<VSTGUI::COptionMenu>(320, 34); }
    PushButton* backwardButton() const { return shown<PushButton>(404, 34); }
    PushButton* playButton() const { return shown<PushButton>(449, 34); }
    PushButton* stopButton() const { return shown<PushButton>(494, 34); }
    Button* recordButton() const { return shown<Button>(539, 34); }
    PushButton* forwardButton() const { return shown<PushButton>(584, 34); }
    Switch2* syncSwitch() const { return shown<Switch2>(663, 38); }
    // Host sync, Internal, MIDI In, Arp; each caption reaches under the next.
    SimpleDisplay* syncLabel(int i) const { return shown<SimpleDisplay>(710, 8 + 14 * i); }
    SpinBox* tempoBox() const { return shown<SpinBox>(792, 42); }
    PushButton* settingsButton() const { return shown<PushButton>(880, 28); }
    // Patterns, distortion, delay and the sound.
    PatternSelector3* patternSelector() const { return shown<PatternSelector3>(94, 158); }
    VSTGUI::CTextLabel* patternsLabel() const { return shown<VSTGUI::CTextLabel>(92, 220); }
    DropDown* patternSyncList() const { return shown<DropDown>(211, 158); }
    Button* distoSwitch() const { return shown<Button>(330, 124); }
    DropDown* distoList() const { return shown<DropDown>(401, 124); }
    Knob* distoParam1Knob() const { return shown<Knob>(360, 173); }
    Knob* distoParam2Knob() const { return shown<Knob>(443, 173); }
    TouchDisplay* distoParam2Label() const { return shown<TouchDisplay>(450, 210); }
    Button* delaySwitch() const { return shown<Button>(571, 124); }
    Button* pingPongSwitch() const { return shown<Button>(667, 124); }
    Button* delaySyncSwitch() const { return shown<Button>(801, 124); }
    // Volume, time, feedback, filter.
    Knob* delayKnob(int i) const { return shown<Knob>(kDelayKnobLeft[i] + 32, 173); }
    PushButton* makerLogo() const { return shown<PushButton>(68, 282); }
    // Tune to groove, left to right.
    Knob* soundKnob(int k) const { return shown<Knob>(166 + 83 * k, 276); }
    Button* waveformSwitch() const { return shown<Button>(850, 271); }
    // The step grid, column c of the page shown.
    PushButton* accentButton(int c) const { return shown<PushButton>(93 + 45 * c, 350); }
    PushButton* slideButton(int c) const { return shown<PushButton>(93 + 45 * c, 380); }
    Notebox* noteBox(int c) const { return shown<Notebox>(92 + 45 * c, 414); }
    OctaveBox* octaveBox(int c) const { return shown<OctaveBox>(92 + 45 * c, 446); }
    PushButton* stepButton(int c) const { return shown<PushButton>(92 + 45 * c, 488); }
    LedChaser* ledChaser() const { return shown<LedChaser>(431, 485); }
    MiniSlider* fineTuneSlider(int c) const { return shown<MiniSlider>(92 + 45 * c, 521); }
    MiniSlider* fineTimeSlider(int c) const { return shown<MiniSlider>(92 + 45 * c, 534); }
    MiniSlider* panSlider(int c) const { return shown<MiniSlider>(92 + 45 * c, 547); }
    // ACCENT to PAN, the captions left of the grid and the lane buttons right of it.
    LeftLabel* rowLabel(int r) const { return shown<LeftLabel>(33, kRowMiddle[r]); }
    PushButton* laneRandomButton(int r) const { return shown<PushButton>(r < 5 ? 819 : 820, kLaneMiddle[r]); }
    PushButton* laneClearButton(int r) const { return shown<PushButton>(r < 5 ? 876 : 875, kLaneMiddle[r]); }
    // The bottom row.
    PushButton* pageButton(int k) const { return shown<PushButton>(40 + 24 * k, 575); }
    TouchDisplay* pageDisplay() const { return shown<TouchDisplay>(82, 596); }
    PushButton* editButton() const { return shown<PushButton>(147, 575); }
    SpinBox* stepsBox() const { return shown<SpinBox>(202, 575); }
    PushButton* copyButton() const { return shown<PushButton>(308, 575); }
    PushButton* pasteButton() const { return shown<PushButton>(363, 575); }
    PushButton* importButton() const { return shown<PushButton>(451, 575); }
    PushButton* exportButton() const { return shown<PushButton>(512, 575); }
    PushButton* shiftLeftButton() const { return shown<PushButton>(606, 575); }
    PushButton* shiftRightButton() const { return shown<PushButton>(637, 575); }
    PushButton* transposeDownButton() const { return shown<PushButton>(714, 575); }
    PushButton* transposeUpButton() const { return shown<PushButton>(745, 575); }
    PushButton* randomButton() const { return shown<PushButton>(820, 575); }
    PushButton* clearButton() const { return shown<PushButton>(876, 575); }
    // The keyboard's panel, over the lower half while MIDI In plays.
    VSTGUI::CViewContainer* keyboardPanel() const { return shown<VSTGUI::CViewContainer>(5, 600); }

    // The settings page.
    PushButton* helpButton() const { return onPage<PushButton>(20, 20); }
    PushButton* quitButton() const { return onPage<PushButton>(880, 20); }
    // View size, dark mode, always import with parameters: each a hidden setting's index.
    VSTGUI::CControl* hiddenControl(int index) const
    {
        if (index == 0)
            return onPage<DropDown>(444, 120);
        return onPage<VSTGUI::CCheckBox>(330, index == 1 ? 140 : 175);
    }
    VSTGUI::CCheckBox* alwaysImportBox() const { return onPage<VSTGUI::CCheckBox>(330, 175); }
    RandomFlagContainer* randomFlagPanel() const { return onPage<RandomFlagContainer>(330, 300); }
    MidiAssignContainer* midiAssignPanel() const { return onPage<MidiAssignContainer>(600, 300); }
    // Set as default settings, reset to factory settings, set current pattern as default.
    PushButton* defaultsButton(int i) const { return onPage<PushButton>(566, 110 + 26 * i); }

private:
    static constexpr CCoord kDelayKnobLeft[4] = {552, 638, 724, 810};
    static constexpr CCoord kRowMiddle[8] = {350, 380, 414, 446, 487, 521, 534, 547};
    static constexpr CCoord kLaneMiddle[8] = {350, 380, 415, 446, 489, 520, 533, 545};

    template <class T>
    T* shown(CCoord x, CCoord y) const
    {
        return find<T>(mainView(), VSTGUI::CPoint(x, y));
    }
    template <class T>
    T* onPage(CCoord x, CCoord y) const
    {
        return find<T>(settingsPage(), VSTGUI::CPoint(x, y));
    }
    // The topmost view of kind T at p, looking into the visible containers on the way.
    template <class T>
    static T* find(const VSTGUI::CViewContainer* container, VSTGUI::CPoint p)
    {
        for (uint32_t i = container ? container->getNbViews() : 0; i-- > 0;) {
            VSTGUI::CView* v = container->getView(i);
            const VSTGUI::CRect& r = v->getViewSize();
            if (!r.pointInside(p))
                continue;
            if (auto* found = dynamic_cast<T*>(v))
                return found;
            auto* inner = dynamic_cast<VSTGUI::CViewContainer*>(v);
            if (inner && inner->isVisible())
                if (T* found = find<T>(inner, VSTGUI::CPoint(p.x - r.left, p.y - r.top)))
                    return found;
        }
        return nullptr;
    }

    const BrakmorEditor& editor;
};

} // namespace brakmor::test
