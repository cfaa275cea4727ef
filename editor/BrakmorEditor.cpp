/*
 * Builds a fixed-size editor window, tracks the processor's state and sends the user's edits back
 * through a ControllerLink. open creates the frame and every view, binds each parameter control
 * under its tag in the controls array, and reads the hidden settings. close drops every view
 * pointer, and the notification methods check opened before touching views. Parameter changes land
 * in controls directly. Sync type, size, dark mode and random flags only raise dirty flags, which
 * onRefreshTimer applies. Pattern messages repaint a page of step columns chosen by page and
 * editLock. Step edits, transport, randomising and pattern commands go out as named messages or
 * parameter sets.
 */
#include "BrakmorEditor.h"
#include "HiddenParams.h"
#include "MyBitmap.h"

#include "Button.h"
#include "ButtonGroup.h"
#include "CBitmap.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "ControllerLink.h"
#include "Displays.h"
#include "DropDown.h"
#include "EngineTypes.h"
#include "HiddenParamListener.h"
#include "Keyboard.h"
#include "Knob.h"
#include "MessagePayloads.h"
#include "MiniSlider.h"
#include "PatternMessage.h"
#include "PatternSelector3.h"
#include "PushButton.h"
#include "RandomFlagContainer.h"
#include "ShellOpen.h"
#include "SpinBox.h"
#include "StepBoxes.h"
#include "Switch2.h"
#include "WindowNote.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>

using namespace VSTGUI;

namespace {

const CColor kLabelGrey(106, 108, 110, 255);
const CColor kWhite(255, 255, 255, 255);
const CColor kGreyArrow(127, 127, 127, 255);
const CColor kTransparentWhite(255, 255, 255, 0);
const CColor kDistortionRed(200, 51, 0, 255);
const CColor kFineTimeGreen(57, 181, 74, 255);
const CColor kPanBlue(0, 170, 255, 255);
const CColor kRowLabelGrey(146, 148, 151, 255);
const CColor kSyncInactive(104, 106, 110, 255);
const CColor kSyncActive(255, 170, 0, 255);

// Indexes the fonts array in font(), so the order of the two must match.
enum FontIndex { kTahoma12, kTahoma12Bold, kTahoma14Bold, kTahoma15Bold, kTahoma10, kImpact14, kImpact12, kSelector };

// Made once and kept for the module's life, shared by the editors of every host thread.
// Static objects, not heap ones, so that unloading the module frees them.
CFontRef font(int index)
{
    // kSelector has its own object, although it uses the same face and size as kTahoma15Bold. An
    // index outside 0..7 reads past the array.
    static SharedFont fonts[] = {
        SharedFont("Tahoma", 12),
        SharedFont("Tahoma", 12, kBoldFace),
        SharedFont("Tahoma", 14, kBoldFace),
        SharedFont("Tahoma", 15, kBoldFace),
        SharedFont("Tahoma", 10),
        SharedFont("Impact", 14),
        SharedFont("Impact", 12),
        SharedFont("Tahoma", 15, kBoldFace),
    };
    return &fonts[index];
}

// Indexed by the page number 0..3, which pageDisplay shows.
const char* const kPageStrings[4] = {"STEPS 1 - 16", "STEPS 17 - 32", "STEPS 33 - 48", "STEPS 49 - 64"};

// Shared by every editor of the module so two editors seeded in the same second differ.
std::atomic<uint32_t> seedCounter{1};

// Converts left, top, width and height into VSTGUI's left, top, right and bottom. For example,
// at(320, 114, 20, 20) gives (320, 114, 340, 134).
CRect at(CCoord left, CCoord top, CCoord width, CCoord height)
{
    return CRect(left, top, left + width, top + height);
}

} // namespace

// Randomising defaults to std::rand and std::srand, and opening addresses defaults to shellOpen.
// The setters below replace these. The pattern file list is built before any window opens.
BrakmorEditor::BrakmorEditor(std::unique_ptr<ControllerLink> link)
    : controllerLink(std::move(link)),
      randomSource([] { return std::rand(); }),
      seedSource([](uint32_t seed) { std::srand(seed); }),
      openAddress([](const std::string& address) { return win::shellOpen(address); })
{
    buildPatternFileList();
}

// Dialogs are cancelled first so that none answers a half-torn-down editor. close does nothing
// when the editor is not open, and releaseBitmaps drops bitmaps cached by calls made while closed.
BrakmorEditor::~BrakmorEditor()
{
    cancelFileDialogs();
    close();
    releaseBitmaps(); // what was asked for outside an opening
    removeDragFolder();
}

// Searches the cache linearly by name. A miss makes the bitmap once and stores it, and the cache
// holds that reference until releaseBitmaps.
CBitmap* BrakmorEditor::bitmap(const char* name)
{
    for (auto& [cachedName, cached] : bitmapCache)
        if (cachedName == name)
            return cached;
    CBitmap* b = makeSkinBitmap(name);
    bitmapCache.emplace_back(name, b);
    return b;
}

// Only the cache's own reference is dropped here.
void BrakmorEditor::releaseBitmaps()
{
    // The views keep their own references.
    for (auto& entry : bitmapCache)
        entry.second->forget();
    bitmapCache.clear();
}

// The tag is also the index into controls, so it must lie below kNumControls, the range
// parameterChanged accepts. With no link, a control that takes a value shows 0.
void BrakmorEditor::bind(CControl* c, int32_t tag, bool takeValue)
{
    c->setTag(tag);
    c->setListener(this);
    controls[size_t(tag)] = c;
    if (takeValue && controllerLink)
        c->setValue(float(controllerLink->getParamNormalized(tag)));
    else if (takeValue)
        c->setValue(0.f);
}

// The knob is stored in controls and handed to mainContainer. The double-click default is set
// before bind takes the current parameter value.
Knob* BrakmorEditor::addKnob(const CRect& r, int32_t tag, const char* strip, float defaultValue)
{
    auto* k = new Knob(r, this, tag, bitmap(strip));
    k->setDefaultValue(defaultValue);
    bind(k, tag);
    mainContainer->addView(k);
    return k;
}

// Toggles count as on from 0.5 upward. setSwitchOnThreshold moves this later for six of these
// switches.
Button* BrakmorEditor::addSwitch(const CRect& r, int32_t tag, const char* off, const char* on, const char* pressed)
{
    auto* b = new Button(r, this, tag);
    b->setOffBitmap(bitmap(off));
    if (on)
        b->setOnBitmap(bitmap(on));
    if (pressed)
        b->setPressedBitmap(bitmap(pressed));
    b->setToggle(true);
    b->setOnThreshold(0.5);
    bind(b, tag);
    mainContainer->addView(b);
    return b;
}

// Push buttons are neither bound nor made listeners. They act only through the callbacks set on
// them, and several share id 0.
PushButton* BrakmorEditor::addPushButton(const CRect& r, int32_t id, const char* off, const char* on,
                                         const char* pressed)
{
    auto* b = new PushButton(r, id);
    b->setOffBitmap(bitmap(off));
    if (on)
        b->setOnBitmap(bitmap(on));
    if (pressed)
        b->setPressedBitmap(bitmap(pressed));
    mainContainer->addView(b);
    return b;
}

CTextLabel* BrakmorEditor::addLabel(const CRect& r, const char* text, int fontIndex, const CColor& colour)
{
    auto* l = new CTextLabel(r, text);
    l->setTransparency(true);
    l->setHoriAlign(kCenterText);
    l->setFont(font(fontIndex));
    l->setFontColor(colour);
    mainContainer->addView(l);
    return l;
}

// A second open is refused while the editor is open. Per-opening state is reset before any view is
// built, so nothing from a previous window leaks in.
bool BrakmorEditor::open(void* parent, const PlatformType& type, VSTGUIEditorInterface* editInterface)
{
    if (opened)
        return false;
    if (controllerLink)
        controllerLink->attachEditor(this);
    page = 0;
    syncTypeDirty = false;
    forgetMenus();
    editLock = false;
    shownNotes.fill({});

    frame = new CFrame(CRect(0, 0, kWidth, kHeight), editInterface);
    frame->enableTooltips(true, 1000);
    frame->setBackgroundColor(CColor(227, 227, 227, 255));

    mainContainer = new CViewContainer(CRect(0, 0, kWidth, kHeight));
    mainContainer->setBackground(bitmap("background.png"));
    mainContainer->setDropTarget(this);

    buildHeader();
    buildPatternBlock();
    buildDistortion();
    buildDelay();
    buildSoundRow();
    buildStepGrid();
    buildBottomRow();
    buildLaneButtons();
    createKeyboard();
    buildPatternSyncList();

    frame->addView(mainContainer);
    // editLock was just cleared, so this disables the four page buttons until EDIT is switched on.
    setPageButtonsBlocked(!editLock);
    createSettingsView();
    frame->registerMouseObserver(this);
    releaseBitmaps(); // the views hold their own references

    // If the platform window fails to open, everything the build attached is undone, and the
    // editor is left as if open had never run.
    if (!frame->open(parent, type)) {
        frame->unregisterMouseObserver(this);
        frame->forget();
        frame = nullptr;
        forgetSettingsPage();
        controls.fill(nullptr);
        if (controllerLink)
            controllerLink->detachEditor();
        return false;
    }
    opened = true;
    updatePlayModeDisplay();
    requestDisplayUpdate();
    // Hidden settings are read only after opened is set, because applyDarkMode and applyViewSize
    // act on live views. A stored size of 0 leaves the default size.
    const double dark = controllerLink ? controllerLink->getHiddenParam(kDarkMode) : 0.0;
    const double size = controllerLink ? controllerLink->getHiddenParam(kViewSize) : 0.0;
    applyDarkMode(float(dark));
    if (size != 0.0)
        applyViewSize(size);
    requestRandomFlags();
    placeNote();
    return true;
}

// opened is cleared before anything else, so notifications arriving during teardown return early.
void BrakmorEditor::close()
{
    if (!opened)
        return;
    // A dialog left on the screen would answer an editor that is gone.
    cancelFileDialogs();
    opened = false;
    // The callback is unhooked so that the note, if it outlives the editor's pointer, cannot call
    // back into it.
    if (noteView)
        noteView->setOnClose(nullptr);
    noteView = nullptr;
    // Whoever else still holds the frame, the editor lets go of it and of its observer.
    if (frame) {
        frame->unregisterMouseObserver(this);
        frame->close();
        frame = nullptr;
    }
    // The views go with the frame, so every cached pointer to them is cleared. No later call can
    // then reach a freed view.
    mainContainer = nullptr;
    keyboardPanel = nullptr;
    forgetMenus();
    forgetSettingsPage();
    patternBrowserMenu = nullptr;
    controls.fill(nullptr);
    if (controllerLink)
        controllerLink->detachEditor();
}

void BrakmorEditor::buildHeader()
{
    volumeKnob = addKnob(CRect(20, 15, 84, 79), kVolume, "knob_black.png", 1.f);
    addLabel(CRect(28, 75, 74, 95), "VOLUME", kTahoma12, kLabelGrey);

    auto* namePanel = new CViewContainer(CRect(112, 16, 296, 52));
    namePanel->setTransparency(true);
    nameDisplay = new TouchDisplay(CRect(0, 0, 184, 36), this);
    nameDisplay->setText("Vovozidi");
    nameDisplay->setFont(font(kTahoma15Bold));
    nameDisplay->setFontColor(kLabelGrey);
    nameDisplay->setTextInset(6); // clear of the name box's border in the background
    namePanel->addView(nameDisplay);
    mainContainer->addView(namePanel);
    // The pattern browser lies over the name panel.
    createPatternBrowser();

    backwardButton = addPushButton(CRect(384, 14, 424, 54), 0, "backward_off.png", "backward_on.png",
                                   "backward_on.png");
    playButton = addPushButton(CRect(429, 14, 469, 54), 0, "play_off.png", "play_on.png", "play_on.png");
    playButton->setToggle(true);
    playButton->setExternalToggle(true);
    playButton->setPressCallback([this] { onPlay(); });
    stopButton = addPushButton(CRect(474, 14, 514, 54), 0, "stop_off.png", "stop_on.png", "stop_on.png");
    stopButton->setPressCallback([this] { onStop(); });
    // The record button shows off until its parameter next changes.
    recordButton = addSwitch(CRect(519, 14, 559, 54), kRecordPattern, "rec_off.png", "rec_on.png", "rec_on.png");
    // Overrides the value that bind just read from the link.
    recordButton->setValue(0.f);
    forwardButton = addPushButton(CRect(564, 14, 604, 54), 0, "forward_off.png", "forward_on.png", "forward_on.png");
    backwardButton->setPressCallback([this] { loadPreviousPatternFile(); });
    forwardButton->setPressCallback([this] { loadNextPatternFile(); });

    // Four labels stand beside the switch, each 14 px below the last, in the order of the sync
    // types that syncType() returns.
    syncSwitch = new Switch2(CRect(653, 8, 673, 68), this);
    bind(syncSwitch, kSyncType);
    mainContainer->addView(syncSwitch);
    const char* syncNames[4] = {"HOST SYNC", "INTERNAL", "MIDI IN", "ARP"};
    for (int i = 0; i < 4; ++i) {
        syncLabels[size_t(i)] = new SimpleDisplay(CRect(678, 6 + 14 * i, 742, 26 + 14 * i));
        syncLabels[size_t(i)]->setText(syncNames[i]);
        syncLabels[size_t(i)]->setFont(font(kTahoma12));
        syncLabels[size_t(i)]->setFontColor(kLabelGrey);
        mainContainer->addView(syncLabels[size_t(i)]);
    }

    // The tempo can be edited from 40 to 300, starting at 120. Outside internal sync the box only
    // shows tempos and cannot be edited.
    tempoBox = new SpinBox(CRect(766, 30, 818, 54), this, kInternalTempo);
    tempoBox->setMinNumber(40);
    tempoBox->setMaxNumber(300);
    tempoBox->setDefaultNumber(120);
    tempoBox->setBackColor(kWhite);
    tempoBox->setFontColor(kLabelGrey);
    tempoBox->setFont(font(kImpact14));
    bind(tempoBox, kInternalTempo);
    mainContainer->addView(tempoBox);
    // Under host sync the host drives transport and tempo, so play is disabled and the tempo box
    // is locked from the start.
    if (syncType() == kHostSync) {
        playButton->setDisabled(true);
        tempoBox->setEnabled(false);
    }
    addLabel(CRect(766, 10, 816, 29), "TEMPO", kTahoma12, kLabelGrey);

    // Opens the settings page once it exists.
    settingsButton = addPushButton(CRect(860, 8, 900, 48), 0, "burger_off.png", nullptr, "burger_pressed.png");

    auto* logo = new CTextLabel(CRect(86, 46, 276, 116), nullptr, bitmap("brakmor.png"));
    logo->setTransparency(true);
    mainContainer->addView(logo);
}

void BrakmorEditor::createPatternSelector()
{
    patternSelector = new PatternSelector3(CRect(32, 112, 156, 204), this);
    patternSelector->setFont(font(kSelector));
    bind(patternSelector, kPatternTrigger);
    // A right click passes the pattern number the selector reports, together with the click point,
    // to the pattern menu.
    patternSelector->setRightClickCallback([this](int32_t n, CPoint& where) { showPatternMenu(n, where); });
    mainContainer->addView(patternSelector);
}

void BrakmorEditor::buildPatternBlock()
{
    createPatternSelector();
    patternsLabel = addLabel(CRect(44, 210, 140, 230), "PATTERNS", kTahoma12, kLabelGrey);
    addLabel(CRect(168, 112, 232, 132), "SYNC", kTahoma12Bold, kLabelGrey);
}

void BrakmorEditor::buildPatternSyncList()
{
    // The five entries span the bound parameter's normalized range, in this order.
    patternSyncList = new DropDown(CRect(174, 148, 248, 168), this, kPatternSync);
    for (const char* e : {"Free", "1 step", "1 beat", "1 BAR", "AUTO"})
        patternSyncList->addEntry(e);
    patternSyncList->setFont(font(kTahoma12));
    patternSyncList->setArrowColor(kGreyArrow);
    patternSyncList->setBackColor(kWhite);
    patternSyncList->setFontColor(kLabelGrey);
    patternSyncList->setListAlpha(32);
    bind(patternSyncList, kPatternSync);
    mainContainer->addView(patternSyncList);
}

void BrakmorEditor::buildDistortion()
{
    distoParam1Knob = addKnob(CRect(328, 141, 392, 205), kDistoParam1, "knob_red.png", 0.5f);
    distoParam2Knob = addKnob(CRect(411, 141, 475, 205), kDistoParam2, "knob_red.png", 0.5f);
    distoSwitch = addSwitch(at(320, 114, 20, 20), kDisto, "toggle.png", "toggle_red.png", "toggle_red_pressed.png");
    distoSwitch->setRightClickCallback([this](int32_t tag, CPoint& where) { showDistoMenu(tag, where); });
    addLabel(CRect(320, 82, 398, 102), "DISTORTION", kTahoma12Bold, kWhite);
    addLabel(CRect(328, 200, 392, 220), "DRIVE", kTahoma12, kLabelGrey);
    // Not a listener: it only names the second distortion knob for the selected type.
    distoParam2Label = new TouchDisplay(CRect(418, 200, 482, 220), nullptr);
    distoParam2Label->setStrings({"DRY/WET", "SCREAM", " ", "THRSLD", "DRY/WET"});
    distoParam2Label->setFont(font(kTahoma12));
    distoParam2Label->setFontColor(kLabelGrey);
    const double type = controllerLink ? controllerLink->getParamNormalized(kDistoSelect) : 0.0;
    // Maps the normalized type onto the five captions. For example, 0.25 gives 1, "SCREAM", and
    // 1.0 gives 4.
    distoParam2Label->selectString(int(type * 4));
    mainContainer->addView(distoParam2Label);

    distoList = new DropDown(CRect(346, 114, 456, 134), this, kDistoSelect);
    for (const char* e : {"Overdrive", "Clip Inferno", "Hot Valve", "Ultracrunch", "Bit Reducer"})
        distoList->addEntry(e);
    distoList->setBackColor(kDistortionRed);
    distoList->setFrameColor(kTransparentWhite);
    distoList->setFontColor(kWhite);
    distoList->setArrowColor(kWhite);
    bind(distoList, kDistoSelect);
    mainContainer->addView(distoList);
}

void BrakmorEditor::buildDelay()
{
    addLabel(CRect(550, 82, 590, 102), "DELAY", kTahoma12Bold, kWhite);
    const int32_t knobLeft[4] = {552, 638, 724, 810};
    const int32_t knobTag[4] = {kDelayVolume, kDelayTime, kDelayFeedback, kDelayTune};
    const float knobDefault[4] = {0.4f, 0.5f, 0.3f, 0.5f};
    // Knobs sit 86 px apart, the same spacing as the labels below them.
    for (size_t i = 0; i < 4; ++i)
        delayKnobs[i] = addKnob(at(knobLeft[i], 141, 64, 64), knobTag[i], "knob_green.png", knobDefault[i]);
    auto delaySwitchAt = [this](CCoord left, int32_t tag) {
        return addSwitch(at(left, 114, 20, 20), tag, "toggle.png", "toggle_green.png", "toggle_green_pressed.png");
    };
    delaySwitch = delaySwitchAt(561, kDelay);
    pingPongSwitch = delaySwitchAt(657, kDelayPingPong);
    delaySyncSwitch = delaySwitchAt(791, kDelaySync);
    addLabel(CRect(576, 113, 640, 133), "ON/OFF", kTahoma12, kLabelGrey);
    addLabel(CRect(682, 113, 746, 133), "PING PONG", kTahoma12, kLabelGrey);
    addLabel(CRect(800, 113, 864, 133), "SYNC", kTahoma12, kLabelGrey);
    const char* names[4] = {"VOLUME", "TIME", "FEEDBACK", "FILTER"};
    for (int i = 0; i < 4; ++i)
        addLabel(CRect(556 + 86 * i, 200, 616 + 86 * i, 220), names[i], kTahoma12, kLabelGrey);

    makerLogo = addPushButton(CRect(4, 218, 132, 346), 0, "logo_veldrinax.png", nullptr, "logo_veldrinax.png");
    // Pressing the maker logo randomizes the synth parameters directly, whatever the random flags
    // say.
    makerLogo->setPressCallback([this] { randomizeSynthParams(); });
}

void BrakmorEditor::buildSoundRow()
{
    const int32_t tags[8] = {kTuning, kCutOff, kResonance, kEnvMod, kDecay, kAccent, kGate, kGroove};
    const float defaults[8] = {0.5f, 0.25f, 1.f, 0.5f, 0.5f, 1.f, 0.5f, 0.f};
    const char* names[8] = {"TUNE", "CUT OFF", "RES", "M ENV", "DECAY", "ACCENT", "GATE", "GROOVE"};
    // Eight knobs 83 px apart, with labels offset by 10 px so that each is centred under its knob.
    for (size_t k = 0; k < 8; ++k)
        soundKnobs[k] = addKnob(at(134 + 83 * CCoord(k), 244, 64, 64), tags[k], "knob_blue.png", defaults[k]);
    waveformSwitch = addSwitch(CRect(810, 246, 890, 296), kWaveform, "wave_sawtooth.png", "wave_square.png",
                               "wave_pressed.png");
    for (int k = 0; k < 8; ++k)
        addLabel(CRect(144 + 83 * k, 300, 190 + 83 * k, 320), names[k], kTahoma12, kLabelGrey);
    addLabel(CRect(816, 300, 880, 320), "WAVEFORM", kTahoma12, kLabelGrey);
}

void BrakmorEditor::buildStepGrid()
{
    // The ids given to grid controls are column numbers, not steps. stepOf maps a column to the
    // step on the current page, so callbacks receive columns.
    for (int32_t i = 0; i < kColumns; ++i) {
        auto* b = addPushButton(at(83 + 45 * i, 370, 20, 20), i, "toggle.png", "toggle_blue.png",
                                "toggle_blue_pressed.png");
        b->setToggle(true);
        b->setValueCallback([this](int32_t id, float v) { onSlideToggled(id, v); });
        slideButtons[size_t(i)] = b;
    }
    for (int32_t i = 0; i < kColumns; ++i) {
        auto* b = addPushButton(at(83 + 45 * i, 340, 20, 20), i, "toggle.png", "toggle_red.png",
                                "toggle_red_pressed.png");
        b->setToggle(true);
        b->setValueCallback([this](int32_t id, float v) { onAccentToggled(id, v); });
        accentButtons[size_t(i)] = b;
    }
    for (int32_t i = 0; i < kColumns; ++i) {
        auto* n = new Notebox(at(71 + 45 * i, 401, 42, 26), i);
        n->setFont(font(kTahoma14Bold));
        n->setBackColor(kWhite);
        n->setFrameColor(kLabelGrey);
        n->setFontColor(kLabelGrey);
        n->setCallback([this](int32_t id, int32_t note) { onNoteChanged(id, note); });
        mainContainer->addView(n);
        noteBoxes[size_t(i)] = n;
    }
    for (int32_t i = 0; i < kColumns; ++i) {
        auto* o = new OctaveBox(at(71 + 45 * i, 433, 42, 26), i);
        o->setFont(font(kImpact12));
        o->setFontColor(kLabelGrey);
        o->setBackColor(kWhite);
        o->setCallback([this](int32_t id, int32_t octave) { onOctaveChanged(id, octave); });
        mainContainer->addView(o);
        octaveBoxes[size_t(i)] = o;
    }
    for (int32_t i = 0; i < kColumns; ++i) {
        auto* b = addPushButton(at(72 + 45 * i, 468, 40, 40), i, "step_off.png", "step_on.png", "step_pressed.png");
        b->setToggle(true);
        b->setValueCallback([this](int32_t id, float v) { onStepToggled(id, v); });
        stepButtons[size_t(i)] = b;
    }
    // Over the step buttons but deaf to the mouse, so clicks reach the buttons.
    ledChaser = new LedChaser(CRect(71, 463, 791, 508), bitmap("step_selecta.png"));
    ledChaser->setMouseEnabled(false);
    mainContainer->addView(ledChaser);

    // Builds one row of sliders per callback. The member pointer is captured so each row reports
    // to its own handler with the slider, whose tag is the column.
    auto sliderRow = [this](std::array<MiniSlider*, kColumns>& row, CCoord top, const CColor& colour,
                            void (BrakmorEditor::*callback)(MiniSlider*)) {
        for (int32_t i = 0; i < kColumns; ++i) {
            auto* s = new MiniSlider(at(72 + 45 * i, top, 40, 10), this, i);
            s->setColor(colour);
            s->setValue(0.5f);
            s->setCallback([this, callback](MiniSlider* slider) { (this->*callback)(slider); });
            mainContainer->addView(s);
            row[size_t(i)] = s;
        }
    };
    sliderRow(fineTuneSliders, 516, kDistortionRed, &BrakmorEditor::onFineTuneChanged);
    sliderRow(fineTimeSliders, 529, kFineTimeGreen, &BrakmorEditor::onFineTimeChanged);
    sliderRow(panSliders, 542, kPanBlue, &BrakmorEditor::onPanChanged);

    struct Row {
        const char* text;
        CCoord top, height;
        int font;
    };
    const Row rows[8] = {{"ACCENT", 340, 20, kTahoma12Bold}, {"SLIDE", 370, 20, kTahoma12Bold},
                         {"NOTE", 404, 20, kTahoma12Bold},   {"OCTAVE", 436, 20, kTahoma12Bold},
                         {"ON/OFF", 477, 20, kTahoma12Bold}, {"FINE TUNE", 516, 10, kTahoma10},
                         {"FINE TIME", 529, 10, kTahoma10},  {"PAN", 542, 10, kTahoma10}};
    for (size_t r = 0; r < 8; ++r) {
        auto* l = new LeftLabel(at(0, rows[r].top, 66, rows[r].height), rows[r].text);
        l->setTransparency(true);
        l->setBackColor(kRowLabelGrey);
        l->setFontColor(kWhite);
        l->setFont(font(rows[r].font));
        mainContainer->addView(l);
        rowLabels[r] = l;
    }
}

void BrakmorEditor::buildBottomRow()
{
    // name is a string literal, so capturing the pointer is lasting. importTarget is read through
    // this when the button is pressed, not when it is built.
    auto command = [this](PushButton* b, const char* name) {
        b->setPressCallback([this, name] { sendPatternCommand(name, importTarget); });
    };
    clearButton = addPushButton(at(866, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_red.png");
    command(clearButton, "clear");
    randomButton = addPushButton(at(810, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_yellow.png");
    randomButton->setPressCallback([this] { onRandomPressed(); });
    randomButton->setRightClickCallback([this](int32_t id, CPoint& where) { showRandomMenu(id, where); });
    copyButton = addPushButton(at(298, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_yellow.png");
    command(copyButton, "copy");
    pasteButton = addPushButton(at(353, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_yellow.png");
    command(pasteButton, "paste");
    // Import and export from files, and their menus, hang on these two.
    importButton = addPushButton(at(441, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_green.png");
    exportButton = addPushButton(at(502, 565, 20, 20), 0, "toggle.png", nullptr, "toggle_green.png");
    importButton->setRightClickCallback([this](int32_t id, CPoint& where) { showImportMenu(id, where); });
    exportButton->setRightClickCallback([this](int32_t id, CPoint& where) { showExportMenu(id, where); });
    importButton->setPressCallback([this] { importButtonPressed(); });
    exportButton->setPressCallback([this] { exportButtonPressed(); });
    addLabel(CRect(856, 586, 896, 606), "CLEAR", kTahoma12, kLabelGrey);
    addLabel(CRect(790, 586, 844, 606), "RANDOM", kTahoma12, kLabelGrey);
    addLabel(CRect(292, 586, 324, 606), "COPY", kTahoma12, kLabelGrey);
    addLabel(CRect(344, 586, 384, 606), "PASTE", kTahoma12, kLabelGrey);
    addLabel(CRect(432, 586, 474, 606), "IMPORT", kTahoma12, kLabelGrey);
    addLabel(CRect(494, 586, 536, 606), "EXPORT", kTahoma12, kLabelGrey);

    // The four page buttons share one ButtonGroup, and page 0 starts selected.
    pageGroup = std::make_unique<ButtonGroup>();
    for (int32_t k = 0; k < 4; ++k) {
        auto* b = addPushButton(at(30 + 24 * k, 565, 20, 20), k, "toggle.png", "toggle_blue.png",
                                "toggle_blue_pressed.png");
        b->setToggle(true);
        b->setGroup(pageGroup.get());
        b->setValueCallback([this](int32_t id, float v) { onPageSelected(id, v); });
        pageButtons[size_t(k)] = b;
    }
    pageButtons[0]->setValue(1.f);
    pageDisplay = new TouchDisplay(CRect(42, 586, 122, 606), nullptr);
    pageDisplay->setStrings({kPageStrings[0], kPageStrings[1], kPageStrings[2], kPageStrings[3]});
    pageDisplay->selectString(0);
    pageDisplay->setFont(font(kTahoma12));
    pageDisplay->setFontColor(kLabelGrey);
    mainContainer->addView(pageDisplay);

    editButton = addPushButton(at(137, 565, 20, 20), 0, "toggle.png", "toggle_yellow.png", "toggle_yellow_pressed.png");
    editButton->setToggle(true);
    editButton->setValueCallback([this](int32_t id, float v) { onEditToggled(id, v); });
    addLabel(CRect(132, 586, 164, 606), "EDIT", kTahoma12, kLabelGrey);

    // Steps range from 1 to 64, starting at 16. updatePatternDisplay writes (length − 1) / 63 back
    // into it.
    stepsBox = new SpinBox(CRect(183, 564, 221, 586), this, kNbStep);
    stepsBox->setMinNumber(1);
    stepsBox->setMaxNumber(64);
    stepsBox->setDefaultNumber(16);
    stepsBox->setBackColor(kWhite);
    stepsBox->setFontColor(kLabelGrey);
    stepsBox->setFont(font(kTahoma12));
    bind(stepsBox, kNbStep);
    mainContainer->addView(stepsBox);
    addLabel(CRect(186, 586, 218, 606), "STEPS", kTahoma12, kLabelGrey);

    transposeDownButton = addPushButton(at(704, 565, 20, 20), 0, "toggle_minus_off.png", "toggle_minus_on.png",
                                        "toggle_minus_on.png");
    command(transposeDownButton, "transposedown");
    transposeUpButton = addPushButton(at(735, 565, 20, 20), 0, "toggle_plus_off.png", "toggle_plus_on.png",
                                      "toggle_plus_on.png");
    command(transposeUpButton, "transposeup");
    addLabel(CRect(698, 586, 762, 606), "TRANSPOSE", kTahoma12, kLabelGrey);
    shiftLeftButton = addPushButton(at(596, 565, 20, 20), 0, "step_left_off.png", nullptr, "step_left_on.png");
    command(shiftLeftButton, "shiftleft");
    shiftRightButton = addPushButton(at(627, 565, 20, 20), 0, "step_right_off.png", nullptr, "step_right_on.png");
    command(shiftRightButton, "shiftright");
    addLabel(CRect(586, 586, 656, 606), "STEP SHIFT", kTahoma12, kLabelGrey);
}

void BrakmorEditor::buildLaneButtons()
{
    static const char* const randomCommands[8] = {"RandomAccent", "RandomSlide",    "RandomNote",     "RandomOctave",
                                                  "RandomStep",   "RandomFineTune", "RandomFineTime", "RandomPan"};
    static const char* const clearCommands[8] = {"ClearAccent", "ClearSlide",    "ClearNote",     "ClearOctave",
                                                 "ClearStep",   "ClearFineTune", "ClearFineTime", "ClearPan"};
    // The tops line up with the row labels. Rows 0–4 get 20 px buttons and rows 5–7, the slider
    // rows, get 8 px ones, so both columns are placed at slightly different x.
    const CCoord tops[8] = {340, 370, 405, 436, 479, 516, 529, 541};
    auto lane = [this](CCoord left, CCoord top, bool mini, const char* name) {
        PushButton* b = mini ? addPushButton(at(left, top, 8, 8), 0, "toggle_mini_off.png", nullptr,
                                             "toggle_mini_on.png")
                             : addPushButton(at(left, top, 20, 20), 0, "toggle.png", "toggle_yellow.png",
                                             "toggle_yellow.png");
        // Each lane button sends its Random… or Clear… command with the value 1.0.
        b->setPressCallback([this, name] { sendFloatCommand(name); });
        return b;
    };
    for (size_t r = 5; r < 8; ++r)
        laneClearButtons[r] = lane(871, tops[r], true, clearCommands[r]);
    for (size_t r = 5; r < 8; ++r)
        laneRandomButtons[r] = lane(816, tops[r], true, randomCommands[r]);
    for (size_t r = 0; r < 5; ++r)
        laneRandomButtons[r] = lane(809, tops[r], false, randomCommands[r]);
    for (size_t r = 0; r < 5; ++r)
        laneClearButtons[r] = lane(866, tops[r], false, clearCommands[r]);
}

void BrakmorEditor::createKeyboard()
{
    keyboardPanel = new CViewContainer(CRect(0, 330, 910, 610));
    keyboardPanel->setBackground(bitmap("piano_bg.png"));
    keyboard = new Keyboard(CRect(0, 43, 910, 253), this, this, bitmap("whitekey.png"), bitmap("blackkey.png"));
    // The keyboard has 60 keys, matching the 1..60 note range used in pattern messages.
    keyboard->setKeyCount(60);
    keyboardPanel->addView(keyboard);
    auto* shadow = new Shadow(CRect(0, 43, 910, 55), bitmap("shadow_piano.png"));
    shadow->setTransparency(true);
    shadow->setMouseEnabled(false);
    keyboardPanel->addView(shadow);
    mainContainer->addView(keyboardPanel);
    // The keyboard is shown only while the sync type is MIDI in.
    keyboardPanel->setVisible(syncType() == kMidiIn);
}

int32_t BrakmorEditor::syncType()
{
    // Truncates normalized × 3 into 0..3. For example, 0.5 gives 1 and 1.0 gives 3. Without a
    // link, the result is 0.
    return controllerLink ? int32_t(controllerLink->getParamNormalized(kSyncType) * 3) : 0;
}

void BrakmorEditor::setRandomSource(std::function<int()> draw, std::function<void(uint32_t)> seed)
{
    randomSource = std::move(draw);
    seedSource = std::move(seed);
}

void BrakmorEditor::setViewResizeRequest(std::function<void(int32_t, int32_t)> request)
{
    viewResizeRequest = std::move(request);
}

void BrakmorEditor::setSettingsPageExtension(std::function<void(BrakmorEditor&, SettingsView&)> extend)
{
    extendSettingsPage = std::move(extend);
}

void BrakmorEditor::setAddressOpener(std::function<bool(const std::string&)> open)
{
    openAddress = std::move(open);
}

void BrakmorEditor::setHostSyncCaption(const char* text)
{
    // The labels exist only while the editor is open.
    if (opened)
        syncLabels[0]->setText(text);
}

void BrakmorEditor::setSwitchOnThreshold(double threshold)
{
    if (!opened)
        return;
    // Re-setting the current value makes each switch redraw against the new threshold.
    for (Button* b : {waveformSwitch, delaySwitch, delaySyncSwitch, pingPongSwitch, distoSwitch, recordButton}) {
        b->setOnThreshold(threshold);
        b->setValue(b->getValue());
    }
}

// ---- following the parameters and the processor

bool BrakmorEditor::hiddenSettingChanged(int32_t index)
{
    // Only marks work for onRefreshTimer. It returns false when closed, and true for any index
    // while open, including ones it ignores.
    if (!opened)
        return false;
    switch (index) {
    case kViewSize:
        sizeDirty = true;
        break;
    case kDarkMode:
        darkModeDirty = true;
        break;
    case kAlwaysImportWithParam:
        alwaysImportDirty = true;
        break;
    default:
        break;
    }
    return true;
}

void BrakmorEditor::hiddenSettingsChanged()
{
    for (int32_t index : {kViewSize, kDarkMode, kAlwaysImportWithParam})
        hiddenSettingChanged(index);
}

void BrakmorEditor::parameterChanged(int32_t id, double value)
{
    // Ids outside the controls array are ignored, and so are slots that were never bound, which
    // stay null.
    if (!opened || id < 0 || id >= kNumControls)
        return;
    if (CControl* c = controls[size_t(id)])
        c->setValue(float(value));
    // The sync type's wider effects are left to the next timer tick.
    if (id == kSyncType)
        syncTypeDirty = true;
}

void BrakmorEditor::valueChanged(CControl* c)
{
    // The browser menu is a control of the editor's own and is handled locally. Every other
    // control writes its normalized value to the parameter named by its tag.
    if (c && c == patternBrowserMenu) {
        onPatternBrowserChoice();
        return;
    }
    if (!c || !controllerLink)
        return;
    controllerLink->setParam(c->getTag(), double(c->getValueNormalized()));
}

// Applies the flagged work in a fixed order: play mode, hidden controls, dark mode, size and
// random flags. Each flag is cleared only after its work is done.
void BrakmorEditor::onRefreshTimer()
{
    if (syncTypeDirty)
        updatePlayModeDisplay();
    syncHiddenControls();
    if (darkModeDirty) {
        applyDarkMode(float(controllerLink ? controllerLink->getHiddenParam(kDarkMode) : 0.0));
        darkModeDirty = false;
    }
    if (sizeDirty) {
        sizeDirty = false;
        applyViewSize(controllerLink ? controllerLink->getHiddenParam(kViewSize) : 0.0);
    }
    if (randomFlagsDirty) {
        if (controllerLink)
            controllerLink->sendIntMessage("GetRandomFlags", 1);
        randomFlagsDirty = false;
    }
    // Cleared each tick, after syncHiddenControls has had its chance to act on it.
    alwaysImportDirty = false;
    if (!opened || !controllerLink)
        return;
    const int32_t s = syncType();
    if (s == kHostSync || s == kMidiIn || s == kArp) {
        // The host's tempo travels divided by 2000.
        const int32_t t = std::min(int32_t(controllerLink->getParamNormalized(kHostTempo) * 2001), 2000);
        if (t != tempoBox->getNumber())
            tempoBox->showNumber(t);
        playButton->setValue(controllerLink->getParamNormalized(kHostPlaying) != 0.0 ? 1.f : 0.f);
    }
}

void BrakmorEditor::updatePatternDisplay(const PatternMessage& message)
{
    if (!opened)
        return;
    // Clamps length into 1..kNumSteps, so an empty or oversized message still shows at least one
    // step.
    const int32_t length = std::clamp(message.length, 1, PatternMessage::kNumSteps);
    // The page follows the playing step first, so the columns filled are the ones shown.
    const int32_t p = std::max(message.playingStep - 1, 0);
    if (p / kColumns != page && !editLock) {
        page = std::clamp(p / kColumns, 0, 3);
        pageButtons[size_t(page)]->setValue(1.f);
    }
    for (int32_t i = 0; i < kColumns; ++i) {
        const size_t c = size_t(i);
        const int32_t step = stepOf(i);
        if (step < length) {
            const PatternMessageStep& s = message.steps[step];
            stepButtons[c]->setDisabled(false);
            slideButtons[c]->setDisabled(false);
            accentButtons[c]->setDisabled(false);
            noteBoxes[c]->setDisabled(false);
            octaveBoxes[c]->setDisabled(false);
            noteBoxes[c]->setBlank(false);
            octaveBoxes[c]->setBlank(false);
            const int32_t n = s.note;
            // Notes 1..60 sound. Anything else is a rest, which shows the step's remembered
            // lastNote dimmed.
            const bool rest = n < 1 || n > 60;
            stepButtons[c]->setValue(rest ? 0.f : 1.f);
            const ShownNote from{message.index, step, rest ? s.lastNote : n};
            // A note picked on a rest is sent only when the step is switched on: it stays
            // until the column shows another step or the remembered note changes.
            if (from.note >= 1 && from.note <= 60 && (!rest || from != shownNotes[c])) {
                noteBoxes[c]->setNote(from.note - 1);
                octaveBoxes[c]->setOctave((from.note - 1) / 12);
            }
            shownNotes[c] = from;
            noteBoxes[c]->setDimmed(rest);
            octaveBoxes[c]->setDimmed(rest);
            slideButtons[c]->setDimmed(rest);
            accentButtons[c]->setDimmed(rest);
            slideButtons[c]->setValue(s.slide ? 1.f : 0.f);
            accentButtons[c]->setValue(s.accent ? 1.f : 0.f);
            fineTuneSliders[c]->setValue(float(s.fineTune));
            fineTimeSliders[c]->setValue(float(s.fineTime));
            panSliders[c]->setValue(float(s.pan));
        } else {
            stepButtons[c]->setDisabled(true);
            slideButtons[c]->setDisabled(true);
            accentButtons[c]->setDisabled(true);
            noteBoxes[c]->setDisabled(true);
            octaveBoxes[c]->setDisabled(true);
            // Columns past the length are blanked and disabled. Their sliders go to the centre and
            // their remembered note is cleared.
            shownNotes[c] = {};
            stepButtons[c]->setValue(0.f);
            slideButtons[c]->setValue(0.f);
            accentButtons[c]->setValue(0.f);
            noteBoxes[c]->setBlank(true);
            octaveBoxes[c]->setBlank(true);
            noteBoxes[c]->setDimmed(false);
            octaveBoxes[c]->setDimmed(false);
            slideButtons[c]->setDimmed(false);
            accentButtons[c]->setDimmed(false);
            fineTuneSliders[c]->setValue(0.5f);
            fineTimeSliders[c]->setValue(0.5f);
            panSliders[c]->setValue(0.5f);
        }
        for (CView* v : {static_cast<CView*>(stepButtons[c]), static_cast<CView*>(slideButtons[c]),
                         static_cast<CView*>(accentButtons[c]), static_cast<CView*>(noteBoxes[c]),
                         static_cast<CView*>(octaveBoxes[c])})
            v->setDirty(true);
    }
    // The chaser moves only when the playing step lies on the shown page. Otherwise it skips its
    // next draw.
    if (p / kColumns == page)
        ledChaser->setPosition(p % kColumns);
    else
        ledChaser->skipNextDraw();
    ledChaser->setDirty(true);
    pageDisplay->selectString(page);
    // For example, a length of 16 writes 15/63, which the box's 1..64 range shows as 16.
    stepsBox->setValue(float(length - 1) / 63.f);
    if (patternSelector->isRequestedBySetValue() || message.index != importTarget)
        patternSelector->confirmRequest(message.index + 1);
    if (message.name != nameDisplay->getText())
        nameDisplay->setText(message.name);
}

void BrakmorEditor::updatePlayModeDisplay()
{
    // The dirty flag is cleared even when closed, so the timer does not keep retrying.
    syncTypeDirty = false;
    if (!opened)
        return;
    for (SimpleDisplay* l : syncLabels)
        l->setFontColor(kSyncInactive);
    // Every label is greyed first, and only the current mode's label is lit. The internal case
    // lights its own label and unlocks the tempo; the other cases lock it through active.
    const int32_t s = syncType();
    keyboardPanel->setVisible(s == kMidiIn);
    SimpleDisplay* active = nullptr;
    switch (s) {
    case kHostSync:
        playButton->setDisabled(true);
        if (controllerLink && controllerLink->getParamNormalized(kHostPlaying) != 0.0) {
            playButton->setValue(1.f);
            // While the host plays, page buttons are locked unless EDIT holds the page.
            if (!editLock)
                for (PushButton* b : pageButtons)
                    b->setDisabled(true);
        } else {
            playButton->setValue(0.f);
        }
        active = syncLabels[0];
        break;
    case kInternal:
        playButton->setDisabled(false);
        playButton->setValue(0.f);
        syncLabels[1]->setFontColor(kSyncActive);
        tempoBox->setEnabled(true);
        tempoBox->setValue(controllerLink ? float(controllerLink->getParamNormalized(kInternalTempo)) : 0.f);
        break;
    case kMidiIn:
        active = syncLabels[2];
        break;
    case kArp:
        active = syncLabels[3];
        break;
    default:
        break;
    }
    if (active) {
        active->setFontColor(kSyncActive);
        tempoBox->setEnabled(false);
    }
    playButton->setDirty(true);
    tempoBox->setDirty(true);
    for (SimpleDisplay* l : syncLabels)
        l->setDirty(true);
}

void BrakmorEditor::requestDisplayUpdate()
{
    const uint8_t zero = 0;
    // The message carries a single zero byte.
    if (controllerLink)
        controllerLink->sendBinaryMessage("needUpdateDisplay", &zero, 1);
}

void BrakmorEditor::onMidiNote(int32_t status, int32_t note)
{
    // Keyboard, label and flag panel pointers are only valid while open. randomFlags is kept
    // regardless, so that onRandomPressed can use it.
    if (opened && keyboard)
        keyboard->setKeyState(status, note);
}

void BrakmorEditor::onDistoChanged(int32_t type)
{
    if (opened && distoParam2Label)
        distoParam2Label->selectString(type);
}

void BrakmorEditor::onRandomFlags(int32_t flags)
{
    randomFlags = flags;
    if (opened && randomFlagPanel)
        randomFlagPanel->setFlags(flags);
}

// ---- user actions

void BrakmorEditor::sendStepEdit(const char* command, int32_t step, int32_t value)
{
    // The step is the pattern step from stepOf, not the column.
    const auto bytes = encodeStepEditMessage(StepEditMessage{step, value});
    if (controllerLink)
        controllerLink->sendBinaryMessage(command, bytes.data(), uint32_t(bytes.size()));
}

void BrakmorEditor::sendStepValue(const char* command, int32_t lane, int32_t step, float value)
{
    const auto bytes = encodeStepValueMessage(StepValueMessage{lane, step, value});
    if (controllerLink)
        controllerLink->sendBinaryMessage(command, bytes.data(), uint32_t(bytes.size()));
}

void BrakmorEditor::onNoteChanged(int32_t c, int32_t note)
{
    if (c < 0 || c >= kColumns)
        return;
    const size_t col = size_t(c);
    // The pick is sent only for a sounding step. On a rest it stays in the box until the step is
    // switched on. The octave box then follows the note, e.g. note 30 gives octave 2.
    if (stepButtons[col] && stepButtons[col]->getIsOn())
        sendStepEdit("SetNote", stepOf(c), note + 1);
    if (noteBoxes[col] && octaveBoxes[col] && octaveBoxes[col]->getOctave() != noteBoxes[col]->getNote() / 12)
        octaveBoxes[col]->setOctave(noteBoxes[col]->getNote() / 12);
}

void BrakmorEditor::onOctaveChanged(int32_t c, int32_t octave)
{
    if (c < 0 || c >= kColumns || !noteBoxes[size_t(c)])
        return;
    const size_t col = size_t(c);
    const int32_t n = noteBoxes[col]->getNote();
    const int32_t current = n / 12;
    // One octave per change, however far the box moved.
    const int32_t newNote = octave < current ? n - 12 : octave > current ? n + 12 : n;
    if (newNote < 0 || newNote > 59)
        return;
    noteBoxes[col]->setNote(newNote);
    if (stepButtons[col] && stepButtons[col]->getIsOn())
        sendStepEdit("SetNote", stepOf(c), newNote + 1);
}

void BrakmorEditor::onStepToggled(int32_t c, float v)
{
    if (c < 0 || c >= kColumns)
        return;
    const size_t col = size_t(c);
    // Switching a step off sends 0, a rest. Switching it on sends the shown note plus 1, since the
    // boxes count from 0. The column's other controls are dimmed to match.
    const bool off = v == 0.f;
    if (noteBoxes[col])
        noteBoxes[col]->setDimmed(off);
    if (octaveBoxes[col])
        octaveBoxes[col]->setDimmed(off);
    if (slideButtons[col])
        slideButtons[col]->setDimmed(off);
    if (accentButtons[col])
        accentButtons[col]->setDimmed(off);
    const int32_t value = off ? 0 : (noteBoxes[col] ? noteBoxes[col]->getNote() : 0) + 1;
    sendStepEdit("SetStep", stepOf(c), value);
}

void BrakmorEditor::onSlideToggled(int32_t c, float v)
{
    sendStepEdit("SetSlide", stepOf(c), v != 0.f ? 1 : 0);
}

void BrakmorEditor::onAccentToggled(int32_t c, float v)
{
    sendStepEdit("SetAccent", stepOf(c), v != 0.f ? 1 : 0);
}

void BrakmorEditor::onFineTimeChanged(MiniSlider* s)
{
    // The lane numbers in these messages are 0 for fine tune, 1 for fine time and 2 for pan. The
    // slider's tag is its column.
    sendStepValue("SetFineTime", 1, stepOf(s->getTag()), s->getValue());
}

void BrakmorEditor::onFineTuneChanged(MiniSlider* s)
{
    sendStepValue("SetFineTune", 0, stepOf(s->getTag()), s->getValue());
}

void BrakmorEditor::onPanChanged(MiniSlider* s)
{
    sendStepValue("SetPan", 2, stepOf(s->getTag()), s->getValue());
}

void BrakmorEditor::onPlay()
{
    // Play and stop are acted on only under internal sync; otherwise the host or the MIDI input
    // drives transport.
    if (syncType() != kInternal)
        return;
    sendFloatCommand("play");
    if (playButton)
        playButton->setValue(1.f);
    // While playing, page buttons are locked unless EDIT holds the page.
    if (!editLock)
        for (PushButton* b : pageButtons)
            if (b)
                b->setDisabled(true);
}

void BrakmorEditor::onStop()
{
    if (syncType() != kInternal)
        return;
    sendFloatCommand("stop");
    if (playButton)
        playButton->setValue(0.f);
}

void BrakmorEditor::onPageSelected(int32_t k, float v)
{
    // Releases within the group, where v is 0, are ignored.
    if (v == 0.f || k < 0 || k > 3)
        return;
    const int32_t s = syncType();
    const double hostPlaying = controllerLink ? controllerLink->getParamNormalized(kHostPlaying) : 0.0;
    const double internalPlaying = controllerLink ? controllerLink->getParamNormalized(kInternalPlaying) : 0.0;
    // While the transport plays, the page follows the playing step, so a manual choice is refused
    // unless EDIT holds the page.
    if (!editLock && ((s == kHostSync && hostPlaying == 1.0) || (s == kInternal && internalPlaying == 1.0)))
        return;
    page = k;
    // The new page takes effect when the processor next sends the pattern for display.
    requestDisplayUpdate();
}

void BrakmorEditor::onEditToggled(int32_t, float v)
{
    // Page buttons are enabled exactly while the edit lock is on.
    editLock = v != 0.f;
    for (PushButton* b : pageButtons)
        if (b)
            b->setDisabled(!editLock);
}

void BrakmorEditor::setPageButtonsBlocked(bool blocked)
{
    // A request to block is ignored while EDIT holds the page; unblocking always applies.
    if (editLock && blocked)
        return;
    for (PushButton* b : pageButtons)
        if (b)
            b->setDisabled(blocked);
}

void BrakmorEditor::onRandomPressed()
{
    // The pattern itself is randomised even when the editor is closed. Parameter randomising,
    // chosen by randomFlags, needs an open editor.
    sendPatternCommand("random", importTarget);
    if (!opened)
        return;
    if (randomFlags & kRandomParameters)
        randomizeSynthParams();
    if (randomFlags & kRandomDistortion)
        randomizeDisto();
    if (randomFlags & kRandomDelay)
        randomizeDelay();
}

// ---- randomisers

void BrakmorEditor::randomEdit(int32_t id, double value)
{
    // Goes through setParam like a user edit, so the host and the views hear of it.
    if (controllerLink)
        controllerLink->setParam(id, value);
}

namespace {
// A whole percent 0..100, as a single-precision value.
float draw100(int r)
{
    // Takes r in 0..32767 to a whole percent. For example, 16384 gives int(50.0015) = 50, which is
    // 0.5f, and 32767 gives 1.0f.
    const int k = int(float(r) / 32767.0f * 100.0f);
    return float(k) / 100.0f;
}
int drawBelow(int r, float n)
{
    // Yields 0..n, with n only for r = 32767. The tests below therefore compare against thresholds
    // within that range.
    return int(float(r) / 32767.0f * n);
}
} // namespace

void BrakmorEditor::randomizeSynthParams()
{
    const uint32_t count = seedCounter.fetch_add(1, std::memory_order_relaxed);
    // The seed mixes the time with the editor's address times a shared counter, and is then cut to
    // 32 bits.
    const uint64_t seed = uint64_t(std::time(nullptr)) + uint64_t(reinterpret_cast<uintptr_t>(this)) * count;
    seedSource(uint32_t(seed & 0xffffffffu));
    for (int32_t id : {kCutOff, kResonance, kEnvMod, kDecay, kAccent})
        randomEdit(id, double(draw100(randomSource())));
    // The waveform switches on only when the draw is 7 to 12 out of 0..12.
    randomEdit(kWaveform, drawBelow(randomSource(), 12.f) > 6 ? 1.0 : 0.0);
}

void BrakmorEditor::randomizeDisto()
{
    // Randomising always switches the effect on before choosing its settings.
    randomEdit(kDisto, 1.0);
    double type = double(draw100(randomSource()));
    // 0.92 in single precision lies above the double 0.92.
    if (type > 0.92)
        type = 1.0;
    randomEdit(kDistoSelect, type);
    randomEdit(kDistoParam1, double(draw100(randomSource())));
    randomEdit(kDistoParam2, double(draw100(randomSource())));
}

void BrakmorEditor::randomizeDelay()
{
    randomEdit(kDelay, 1.0);
    randomEdit(kDelaySync, drawBelow(randomSource(), 12.f) > 4 ? 1.0 : 0.0);
    randomEdit(kDelayPingPong, drawBelow(randomSource(), 16.f) > 8 ? 1.0 : 0.0);
    // The volume is floored at 0.15, the feedback capped at 0.97 and the tune floored at 0.3. The
    // delay stays audible and its feedback stays below 1.
    randomEdit(kDelayVolume, double(std::max(draw100(randomSource()), 0.15f)));
    randomEdit(kDelayFeedback, double(std::min(draw100(randomSource()), 0.97f)));
    randomEdit(kDelayTime, double(draw100(randomSource())));
    randomEdit(kDelayTune, double(std::max(draw100(randomSource()), 0.3f)));
}

// ---- send helpers

void BrakmorEditor::sendFloatCommand(const char* name)
{
    // Every float command carries the value 1.0. Only its name tells the receiver what to do.
    if (controllerLink)
        controllerLink->sendFloatMessage(name, 1.0f);
}

void BrakmorEditor::sendMidiFromUI(int32_t status, int32_t note, int32_t velocity)
{
    // The message carries the status, note and velocity, followed by a 0.
    const auto bytes = encodeKeyboardNoteMessage(KeyboardNoteMessage{status, note, velocity, 0});
    if (controllerLink)
        controllerLink->sendBinaryMessage("midiFromUI", bytes.data(), uint32_t(bytes.size()));
}

void BrakmorEditor::sendPatternCommand(const char* name, int32_t target)
{
    if (controllerLink)
        controllerLink->sendIntMessage(name, target);
}

bool BrakmorEditor::sendPatternExport(const std::string& path, const std::string& extension)
{
    // The record is a copy on the stack: the processor reads it during the send.
    const auto bytes = encodePatternExportMessage(PatternExportMessage{-1, path, extension, false});
    // The error is reset before any early return, so a failed encoding or a missing link returns
    // false with the error at 0. Only a refused send records the link's reason.
    lastExportError = 0;
    if (!bytes || !controllerLink)
        return false;
    if (controllerLink->sendBinaryMessage("PatternExport", bytes->data(), uint32_t(bytes->size())))
        return true;
    lastExportError = controllerLink->lastRefusal();
    return false;
}

void BrakmorEditor::sendPatternImport(const PatternMessage& message)
{
    const auto bytes = encodePatternMessage(message);
    if (controllerLink)
        controllerLink->sendBinaryMessage("PatternImport", bytes.data(), uint32_t(bytes.size()));
}

void BrakmorEditor::sendRandomFlags(int32_t flags)
{
    // The flags are stored locally first, so onRandomPressed uses them before the processor's
    // answer arrives.
    randomFlags = flags;
    if (controllerLink)
        controllerLink->sendIntMessage("SetRandomFlags", flags);
}

void BrakmorEditor::requestRandomFlags()
{
    // This is the same request the refresh timer sends when randomFlagsDirty is set.
    if (controllerLink)
        controllerLink->sendIntMessage("GetRandomFlags", 1);
}
