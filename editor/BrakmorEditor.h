#pragma once
// The editor: builds the main view in a frame, keeps every control in step with its parameter
// and turns the user's actions into edits and commands through its ControllerLink. The
// plug-in's view and the standalone program's window each host one. The operations controls
// call on it directly are virtual so a test can stand in a recording editor.
#include "CColor.h"
#include "ControllerLink.h"
#include "CRect.h"
#include "IControlListener.h"
#include "IDropTarget.h"
#include "IMouseObserver.h"
#include "PlatformFactory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {
class CBitmap;
class CControl;
class CFrame;
class CTextLabel;
class CView;
class CViewContainer;
class VSTGUIEditorInterface;
} // namespace VSTGUI

class ButtonGroup;
class DropDown;
class Keyboard;
class Knob;
class LedChaser;
class LeftLabel;
class Menu;
class MiniSlider;
class Notebox;
class OctaveBox;
class PatternSelector3;
class PushButton;
class SimpleDisplay;
class SpinBox;
class Switch2;
class TouchDisplay;
class Button;
struct PatternMessage;

class BrakmorEditor : public VSTGUI::IControlListener, public VSTGUI::IMouseObserver, public VSTGUI::IDropTarget {
public:
    static constexpr int kNumControls = 42;
    static constexpr int kColumns = 16;
    static constexpr int kWidth = 910;
    static constexpr int kHeight = 610;

    // Takes the link; without one every read gives 0 and nothing is sent.
    explicit BrakmorEditor(std::unique_ptr<ControllerLink> link = nullptr);
    ~BrakmorEditor() override;
    BrakmorEditor(const BrakmorEditor&) = delete;
    BrakmorEditor& operator=(const BrakmorEditor&) = delete;

    // Builds the frame and every view in parent; editInterface receives the controls'
    // gestures. False when the frame cannot open (nothing is left behind).
    bool open(void* parent, const VSTGUI::PlatformType& type, VSTGUI::VSTGUIEditorInterface* editInterface);
    void close();
    bool isOpen() const { return opened; }
    VSTGUI::CFrame* getFrame() const { return frame; }
    ControllerLink* getControllerLink() const { return controllerLink.get(); }

    // Every 100 ms while open: applies the raised flags, the host tempo and the play state.
    void onRefreshTimer();
    // A parameter changed outside the editor: its control follows without reporting back.
    void parameterChanged(int32_t id, double value);

    // IControlListener: a parameter control was moved by the user.
    void valueChanged(VSTGUI::CControl* control) override;
    // IMouseObserver
    void onMouseEntered(VSTGUI::CView*, VSTGUI::CFrame*) override {}
    void onMouseExited(VSTGUI::CView*, VSTGUI::CFrame*) override {}
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    // IDropTarget: files dropped on the main view.
    VSTGUI::DragOperation onDragEnter(VSTGUI::DragEventData) override { return VSTGUI::DragOperation::Copy; }
    VSTGUI::DragOperation onDragMove(VSTGUI::DragEventData) override { return VSTGUI::DragOperation::Move; }
    void onDragLeave(VSTGUI::DragEventData) override {}
    bool onDrop(VSTGUI::DragEventData data) override;

    // The processor's news, passed on by the controller.
    void updatePatternDisplay(const PatternMessage& message);
    void updatePlayModeDisplay();
    void requestDisplayUpdate();
    void onMidiNote(int32_t status, int32_t note);
    void onDistoChanged(int32_t type);
    void onRandomFlags(int32_t flags);

    // Step grid, column c of the page shown.
    void onNoteChanged(int32_t c, int32_t note);
    void onOctaveChanged(int32_t c, int32_t octave);
    void onStepToggled(int32_t c, float v);
    void onSlideToggled(int32_t c, float v);
    void onAccentToggled(int32_t c, float v);
    void onFineTimeChanged(MiniSlider* slider);
    void onFineTuneChanged(MiniSlider* slider);
    void onPanChanged(MiniSlider* slider);
    // Transport, pages and EDIT.
    void onPlay();
    void onStop();
    void onPageSelected(int32_t k, float v);
    void onEditToggled(int32_t id, float v);
    void setPageButtonsBlocked(bool blocked);
    void onRandomPressed();
    // Parameter randomisers.
    void randomizeSynthParams();
    void randomizeDisto();
    void randomizeDelay();
    // 0..32767 per draw; the C library's by default, scripted by tests.
    std::function<int()> randomSource;
    // Seeds the source before the sound is randomised.
    std::function<void(uint32_t seed)> seedSource;
    // Send helpers.
    void sendFloatCommand(const char* name);
    virtual void sendMidiFromUI(int32_t status, int32_t note, int32_t velocity);
    void sendPatternCommand(const char* name, int32_t target);
    bool sendPatternExport(const std::string& path, const std::string& extension);
    void sendPatternImport(const PatternMessage& message);
    void sendRandomFlags(int32_t flags);
    void requestRandomFlags();
    // A row of a pop-up menu was clicked.
    virtual void onMenuItemSelected(Menu* menu, int32_t row);
    // Writes the current pattern as a MIDI file for dragging out of the window; its path, or
    // empty when none could be written.
    virtual std::string exportMidiForDrag() { return {}; }

    // Refresh flags: raised by the link or the controller, applied by the next refresh.
    bool syncTypeDirty = false;
    bool sizeDirty = false;
    bool darkModeDirty = false;
    bool randomFlagsDirty = false;
    bool alwaysImportDirty = false;

    // Read by tests and by the later parts of the editor.
    VSTGUI::CControl* control(int32_t id) const
    {
        return id >= 0 && id < kNumControls ? controls[size_t(id)] : nullptr;
    }
    int32_t getPage() const { return page; }
    bool isEditLocked() const { return editLock; }
    int32_t getRandomFlags() const { return randomFlags; }
    int32_t importTarget = -1;

    VSTGUI::CViewContainer* mainContainer = nullptr;
    VSTGUI::CViewContainer* keyboardPanel = nullptr;
    Keyboard* keyboard = nullptr;
    Knob* volumeKnob = nullptr;
    TouchDisplay* nameDisplay = nullptr;
    PushButton* backwardButton = nullptr;
    PushButton* playButton = nullptr;
    PushButton* stopButton = nullptr;
    Button* recordButton = nullptr;
    PushButton* forwardButton = nullptr;
    Switch2* syncSwitch = nullptr;
    std::array<SimpleDisplay*, 4> syncLabels{};
    SpinBox* tempoBox = nullptr;
    PushButton* settingsButton = nullptr;
    PatternSelector3* patternSelector = nullptr;
    VSTGUI::CTextLabel* patternsLabel = nullptr;
    DropDown* patternSyncList = nullptr;
    Button* distoSwitch = nullptr;
    DropDown* distoList = nullptr;
    Knob* distoParam1Knob = nullptr;
    Knob* distoParam2Knob = nullptr;
    TouchDisplay* distoParam2Label = nullptr;
    Button* delaySwitch = nullptr;
    Button* pingPongSwitch = nullptr;
    Button* delaySyncSwitch = nullptr;
    std::array<Knob*, 4> delayKnobs{};
    PushButton* makerLogo = nullptr;
    std::array<Knob*, 8> soundKnobs{};
    Button* waveformSwitch = nullptr;
    std::array<PushButton*, kColumns> accentButtons{};
    std::array<PushButton*, kColumns> slideButtons{};
    std::array<Notebox*, kColumns> noteBoxes{};
    std::array<OctaveBox*, kColumns> octaveBoxes{};
    std::array<PushButton*, kColumns> stepButtons{};
    LedChaser* ledChaser = nullptr;
    std::array<MiniSlider*, kColumns> fineTuneSliders{};
    std::array<MiniSlider*, kColumns> fineTimeSliders{};
    std::array<MiniSlider*, kColumns> panSliders{};
    std::array<LeftLabel*, 8> rowLabels{};
    std::array<PushButton*, 4> pageButtons{};
    TouchDisplay* pageDisplay = nullptr;
    PushButton* editButton = nullptr;
    SpinBox* stepsBox = nullptr;
    PushButton* clearButton = nullptr;
    PushButton* randomButton = nullptr;
    PushButton* copyButton = nullptr;
    PushButton* pasteButton = nullptr;
    PushButton* importButton = nullptr;
    PushButton* exportButton = nullptr;
    PushButton* shiftLeftButton = nullptr;
    PushButton* shiftRightButton = nullptr;
    PushButton* transposeDownButton = nullptr;
    PushButton* transposeUpButton = nullptr;
    // Random column then clear column, rows ACCENT to PAN.
    std::array<PushButton*, 8> laneRandomButtons{};
    std::array<PushButton*, 8> laneClearButtons{};

    // The standalone program's two settings tabs (EditorSettingsTabs.cpp): the host page
    // takes the place of everything else on the settings page, and back.
    void toggleSettingsPage();
    VSTGUI::CViewContainer* settingsTabsContainer = nullptr;
    VSTGUI::CView* hostSettingsPage = nullptr;

private:
    void buildHeader();
    void buildPatternBlock();
    void buildDistortion();
    void buildDelay();
    void buildSoundRow();
    void buildStepGrid();
    void buildBottomRow();
    void buildLaneButtons();
    void createPatternSelector();
    void createKeyboard();
    void buildPatternSyncList();
    void releaseBitmaps();

    VSTGUI::CBitmap* bitmap(const char* name);
    Knob* addKnob(const VSTGUI::CRect& r, int32_t tag, const char* strip, float defaultValue);
    Button* addSwitch(const VSTGUI::CRect& r, int32_t tag, const char* off, const char* on, const char* pressed);
    PushButton* addPushButton(const VSTGUI::CRect& r, int32_t id, const char* off, const char* on,
                              const char* pressed);
    VSTGUI::CTextLabel* addLabel(const VSTGUI::CRect& r, const char* text, int fontIndex,
                                 const VSTGUI::CColor& colour);
    void bind(VSTGUI::CControl* control, int32_t tag, bool takeValue = true);
    int32_t stepOf(int32_t column) const { return page * kColumns + column; }
    void sendStepEdit(const char* command, int32_t step, int32_t value);
    void sendStepValue(const char* command, int32_t lane, int32_t step, float value);
    void randomEdit(int32_t id, double value);
    int32_t syncType();

    std::unique_ptr<ControllerLink> controllerLink;
    std::array<VSTGUI::CControl*, kNumControls> controls{};
    VSTGUI::CFrame* frame = nullptr;
    std::vector<VSTGUI::CBitmap*> loadedBitmaps;
    std::vector<std::pair<std::string, VSTGUI::CBitmap*>> bitmapCache;
    std::unique_ptr<ButtonGroup> pageGroup;
    bool opened = false;
    int32_t page = 0;
    bool editLock = false;
    int32_t randomFlags = 0;
};
