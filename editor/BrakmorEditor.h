#pragma once
// The editor: builds the main view in a frame, keeps every control in step with its parameter
// and turns the user's actions into edits and commands through its ControllerLink. The
// plug-in's view and the standalone program's window each host one. The controls call it back
// as their owner; its file dialogs are virtual so a test can stand in for them.
#include "CColor.h"
#include "CPoint.h"
#include "ControlOwner.h"
#include "ControllerLink.h"
#include "CRect.h"
#include "IControlListener.h"
#include "IDropTarget.h"
#include "IMouseObserver.h"
#include "PlatformFactory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {
class CBaseObject;
class CBitmap;
class CCheckBox;
class CControl;
class CNewFileSelector;
class COptionMenu;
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
class HiddenParamListener;
class MidiAssignContainer;
class RandomFlagContainer;
class SettingsView;
class WindowNote;
struct PatternMessage;

class BrakmorEditor : public VSTGUI::IControlListener,
                      public VSTGUI::IMouseObserver,
                      public VSTGUI::IDropTarget,
                      public ControlOwner {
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
    // IDropTarget: files dropped on the main view. A drop is taken when a file of it loaded.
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
    // The randomisers' numbers: draw gives 0..32767, seed is called before the sound is
    // randomised. The C library's by default; tests script them.
    void setRandomSource(std::function<int()> draw, std::function<void(uint32_t seed)> seed);
    // Send helpers.
    void sendFloatCommand(const char* name);
    void sendMidiFromUI(int32_t status, int32_t note, int32_t velocity) override;
    void sendPatternCommand(const char* name, int32_t target);
    bool sendPatternExport(const std::string& path, const std::string& extension);
    void sendPatternImport(const PatternMessage& message);
    void sendRandomFlags(int32_t flags);
    void requestRandomFlags();
    // Skins and view sizes. A dark mode value of 0 is the light skin. The view size value is
    // the settings list's 0, 1/3, 2/3, 1 for 100, 150, 200 and 75 %; the editor asks whoever
    // hosts it for the new size through viewResizeRequest.
    void applyDarkMode(float value);
    void applyViewSize(double value);
    void setViewResizeRequest(std::function<void(int32_t width, int32_t height)> request);
    // For the standalone program: in hosts named by isAbleton or isMaschine its skin
    // backgrounds are held until the process ends, past the views that show them.
    void keepBackgroundsInNamedHosts() { keepNamedHostBackgrounds = true; }
    // The window size for k = int(value x 4) (applyViewSize) or int(value x 3) (hosts that ask).
    static void viewSizeFor(int32_t k, int32_t& width, int32_t& height);

    // Pop-up menus: right clicks open them at the click point (frame coordinates); a clicked
    // row acts by the menu's name.
    void showDistoMenu(int32_t tag, VSTGUI::CPoint where);
    void showRandomMenu(int32_t id, VSTGUI::CPoint where);
    void showImportMenu(int32_t id, VSTGUI::CPoint where);
    void showExportMenu(int32_t id, VSTGUI::CPoint where);
    void showPatternMenu(int32_t pattern, VSTGUI::CPoint where);
    void onMenuItemSelected(Menu* menu, int32_t row) override;
    // Writes the current pattern as a MIDI file for dragging out of the window; its path, or
    // empty when none could be written.
    std::string exportMidiForDrag() override;

    // Import and export: the two buttons, their dialogs, dropped files and banks.
    void importButtonPressed();
    void exportButtonPressed();
    // Opens the import dialog for this target and choice; while one is open, it keeps its own.
    void requestImportDialog(int32_t target, bool withParams);
    virtual void openImportDialog();
    // 0 own pattern, 1 and 2 ABL text, 3 Phoscyon, 4 MIDI file, 5 bank.
    virtual void openExportDialog(int32_t exportType);
    // The result of a file dialog; handled for every end of a dialog.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message);
    // Each true when the file was loaded; nothing changed otherwise.
    bool importBank(const std::string& path);
    bool importDroppedFile(const std::string& path);
    // The next pattern import replaces this bank index (-1: the current pattern) and, when
    // it imports with parameters, also sets the sound parameters the file carries.
    int32_t getImportTarget() const { return importTarget; }
    bool importsWithParams() const { return importWithParams; }
    // The extension of the export dialog open or last opened.
    const std::string& getExportExtension() const { return exportExtension; }
    bool isImportDialogOpen() const { return importSelector != nullptr; }
    bool isExportDialogOpen() const { return exportSelector != nullptr; }
    // Where the import and export dialogs start: the folder of the last file chosen in one,
    // else the folder the pattern browser lists (made when missing). Empty when there is none.
    std::string fileDialogFolder() const;

    // A note at the foot of the view says what failed, for a user who never sees a console.
    // One note shows the last of each kind, in this order; a new one of a kind replaces the
    // last, the kind's next success takes it away, a click closes the note.
    enum class NoteKind { kStart, kDrop, kImport, kExport, kDefaultPattern, kDragOut, kFileDialog, kCount };
    void showNote(NoteKind kind, std::vector<std::string> lines);
    void takeNoteAway(NoteKind kind);
    // The note on the open view while it shows one, else null.
    const WindowNote* getNote() const;
    // What the note says of a drop that loaded nothing.
    std::vector<std::string> dropRefusalLines(const VSTGUI::IDataPackage* drop) const;

    // Pattern browser: a menu of the user's pattern folder, and the same files in a list that
    // the forward and backward buttons step through.
    void createPatternBrowser();
    void fillPatternBrowserMenu(const std::string& folder, VSTGUI::COptionMenu* menu, int depth = 0);
    void buildPatternFileList();
    void scanPatternFolder(const std::string& folder, int depth = 0);
    void loadPatternFile(const std::string& path);
    void loadNextPatternFile();
    void loadPreviousPatternFile();
    // The files the browser's buttons step through, and the one loaded last (-1: none yet).
    const std::vector<std::string>& getPatternFiles() const { return patternFiles; }
    int32_t getPatternFileIndex() const { return patternFileIndex; }

    // The settings page: a full-window overlay, hidden until the settings button is pressed.
    void showSettings();
    void hideSettings();
    // The skin's bitmap by name with its scale variants, made once per open; the views that
    // show it take their own references.
    VSTGUI::CBitmap* bitmap(const char* name);
    void setSettingsAsDefaut();
    void resetToFactorySettings();
    void setCurrentPatternAsDefault();
    void openHelp();
    // The page's container while the editor is open, for pages added beside it.
    SettingsView* settingsContainer() const { return settingsPage; }
    // Called with the finished page before it joins the frame: the standalone program adds
    // its host settings here.
    void setSettingsPageExtension(std::function<void(BrakmorEditor&, SettingsView&)> extend);
    // Opens the user manual's address; the system's default handler unless a test replaces it.
    void setAddressOpener(std::function<bool(const std::string& address)> open);
    static const char* const kManualAddress;

    // A hidden setting changed outside the editor: the open editor shows it at its next
    // refresh. False, and nothing raised, while closed.
    bool hiddenSettingChanged(int32_t index);
    // A whole state arrived: every hidden setting may have changed.
    void hiddenSettingsChanged();
    // The processor's random flags are asked for again at the next refresh, also one after
    // the editor is next opened.
    void refreshRandomFlags() { randomFlagsDirty = true; }
    // For the standalone program: the caption of the host's sync type, and the value from
    // which the switches show on (read once per opening).
    void setHostSyncCaption(const char* text);
    void setSwitchOnThreshold(double threshold);

    // Read by tests and by the later parts of the editor.
    VSTGUI::CControl* control(int32_t id) const
    {
        return id >= 0 && id < kNumControls ? controls[size_t(id)] : nullptr;
    }
    int32_t getPage() const { return page; }
    bool isEditLocked() const { return editLock; }
    int32_t getRandomFlags() const { return randomFlags; }

private:
    friend class ImportChoiceScope;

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
    void createSettingsView();
    void addSettingsControls();
    void syncHiddenControls();
    void forgetSettingsPage();
    void releaseBitmaps();
    Menu* makeMenu(const VSTGUI::CRect& r, const char* name, std::initializer_list<const char*> rows);
    void showFixedMenu(Menu*& menu, const VSTGUI::CRect& place, const char* name,
                       std::initializer_list<const char*> rows);
    VSTGUI::CRect placeInFrame(VSTGUI::CPoint where, int32_t width, int32_t height, int32_t reach) const;
    void forgetMenus();

    Knob* addKnob(const VSTGUI::CRect& r, int32_t tag, const char* strip, float defaultValue);
    Button* addSwitch(const VSTGUI::CRect& r, int32_t tag, const char* off, const char* on, const char* pressed);
    PushButton* addPushButton(const VSTGUI::CRect& r, int32_t id, const char* off, const char* on, const char* pressed);
    VSTGUI::CTextLabel* addLabel(const VSTGUI::CRect& r, const char* text, int fontIndex, const VSTGUI::CColor& colour);
    void bind(VSTGUI::CControl* control, int32_t tag, bool takeValue = true);
    int32_t stepOf(int32_t column) const { return page * kColumns + column; }
    void sendStepEdit(const char* command, int32_t step, int32_t value);
    void sendStepValue(const char* command, int32_t lane, int32_t step, float value);
    void randomEdit(int32_t id, double value);
    int32_t syncType();
    // True when the file was loaded.
    bool importFileByExtension(const std::string& path, bool allowBank);
    void onPatternBrowserChoice();
    void cancelFileDialogs();
    void removeDragFolder();
    // A dialog that ended without a file because none could be shown says so.
    void noteFileDialog(const VSTGUI::CNewFileSelector* selector);
    void noteImport(const std::string& path, bool loaded);
    // what: the sentence before the reason, which the last export's refusal gives.
    void noteExport(NoteKind kind, const std::string& what, bool written);
    void placeNote();

    std::unique_ptr<ControllerLink> controllerLink;
    std::array<VSTGUI::CControl*, kNumControls> controls{};
    VSTGUI::CFrame* frame = nullptr;
    std::vector<std::pair<std::string, VSTGUI::CBitmap*>> bitmapCache;
    std::unique_ptr<ButtonGroup> pageGroup;
    std::unique_ptr<HiddenParamListener> hiddenListener;
    bool opened = false;
    int32_t page = 0;
    bool editLock = false;
    // What each column's note box last took from a pattern message.
    struct ShownNote {
        int32_t pattern = -1;
        int32_t step = -1;
        int32_t note = 0;
        bool operator==(const ShownNote&) const = default;
    };
    std::array<ShownNote, kColumns> shownNotes{};
    int32_t randomFlags = 0;
    // Receives the file dialogs' results for the editor.
    VSTGUI::CBaseObject* fileDialogReceiver = nullptr;
    // The private folder of the dragged-out MIDI files, made on the first drag.
    std::string dragFolder;

    std::function<int()> randomSource;
    std::function<void(uint32_t seed)> seedSource;
    std::function<void(int32_t width, int32_t height)> viewResizeRequest;
    bool keepNamedHostBackgrounds = false;
    std::function<void(BrakmorEditor&, SettingsView&)> extendSettingsPage;
    std::function<bool(const std::string& address)> openAddress;

    // Refresh flags, applied by the next refresh.
    bool syncTypeDirty = false;
    bool sizeDirty = false;
    bool darkModeDirty = false;
    bool randomFlagsDirty = false;
    bool alwaysImportDirty = false;

    Menu* distoMenu = nullptr;
    Menu* randomMenu = nullptr;
    Menu* importMenu = nullptr;
    Menu* exportMenu = nullptr;
    Menu* patternMenu = nullptr;

    int32_t importTarget = -1;
    bool importWithParams = false;
    std::string exportExtension;
    VSTGUI::CNewFileSelector* importSelector = nullptr;
    VSTGUI::CNewFileSelector* exportSelector = nullptr;
    VSTGUI::CNewFileSelector* wavetableSelector = nullptr;
    std::string lastChosenFolder;

    std::array<std::vector<std::string>, size_t(NoteKind::kCount)> notes;
    int lastExportError = 0;        // errno; 0 when the receiver did not say
    WindowNote* noteView = nullptr; // the frame's

    VSTGUI::COptionMenu* patternBrowserMenu = nullptr;
    std::vector<std::string> patternFiles;
    int32_t patternFileIndex = -1;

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
    // The settings page and its controls that are not parameters.
    SettingsView* settingsPage = nullptr;
    RandomFlagContainer* randomFlagPanel = nullptr;
    MidiAssignContainer* midiAssignPanel = nullptr;
    VSTGUI::CCheckBox* alwaysImportBox = nullptr;
    std::array<VSTGUI::CControl*, 3> hiddenControls{};
    PushButton* quitButton = nullptr;
    PushButton* helpButton = nullptr;
    std::array<PushButton*, 3> defaultsButtons{};
};
