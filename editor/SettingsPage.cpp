// The editor's settings page: the hidden settings, the MIDI and sound settings, the random
// flags, the MIDI controller table, and the user's defaults for new instances.
#include "BrakmorEditor.h"

#include "CBitmap.h"
#include "CCheckBox.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "CTextLabel.h"
#include "ControllerLink.h"
#include "DebugOutput.h"
#include "DropDown.h"
#include "EngineTypes.h"
#include "HiddenParamListener.h"
#include "HiddenParams.h"
#include "MidiAssignContainer.h"
#include "MiniSlider.h"
#include "PushButton.h"
#include "RandomFlagContainer.h"
#include "SettingsView.h"
#include "SpinBox.h"
#include "UserDefaults.h"
#include "UserPatternFolder.h"

#include <filesystem>
#include <system_error>

using namespace VSTGUI;

const char* const BrakmorEditor::kManualAddress = "https://www.veldrinax.com/brakmor/manual/";

namespace {

const CColor kWhite(255, 255, 255, 255);
const CColor kBlack(0, 0, 0, 255);
const CColor kBlue(0, 0, 255, 255);

CRect at(CCoord left, CCoord top, CCoord width, CCoord height)
{
    return CRect(left, top, left + width, top + height);
}

// Made once per process and shared by the editors of every host thread.
CFontRef titleFont()
{
    static SharedFont font("TAHOMA", 23, kBoldFace);
    return &font;
}

CFontRef sectionFont()
{
    static SharedFont font("TAHOMA", 20, kNormalFace);
    return &font;
}

CTextLabel* addPageLabel(CViewContainer* page, const CRect& r, const char* text, CFontRef font = nullptr)
{
    auto* l = new CTextLabel(r, text);
    l->setTransparency(true);
    l->setHoriAlign(kLeftText);
    l->setTextInset(CPoint(2, 0));
    if (font)
        l->setFont(font);
    page->addView(l);
    return l;
}

CCheckBox* addPageCheckBox(CViewContainer* page, const CRect& r, const char* title, IControlListener* listener,
                           int32_t tag, bool hostParameter = true)
{
    auto* b = new CCheckBox(r, listener, tag, title);
    b->setHostGestures(hostParameter);
    b->setCheckMarkColor(kBlue);
    b->setFontColor(kWhite);
    page->addView(b);
    return b;
}

} // namespace

// The page is as large as the frame and has a fully transparent background. The optional
// extendSettingsPage hook adds its views before the page joins the frame. The page then starts
// hidden until the settings button calls showSettings.
void BrakmorEditor::createSettingsView()
{
    settingsPage = new SettingsView(frame->getViewSize());
    settingsPage->setBackgroundColor(CColor(255, 255, 255, 0));
    addSettingsControls();
    if (extendSettingsPage)
        extendSettingsPage(*this, *settingsPage);
    frame->addView(settingsPage);
    settingsPage->setVisible(false);
    if (settingsButton)
        settingsButton->setPressCallback([this] { showSettings(); });
}

void BrakmorEditor::addSettingsControls()
{
    SettingsView* panel = settingsPage;
    // The editor owns this listener, while the three hidden controls hold only its raw pointer, so
    // it has to live as long as they do.
    hiddenListener = std::make_unique<HiddenParamListener>(controllerLink.get());
    // This reads a hidden setting's stored value so that a control can start from it, and it gives
    // 0 when there is no controller link.
    auto hidden = [this](int32_t index) { return controllerLink ? float(controllerLink->getHiddenParam(index)) : 0.f; };
    auto pushButton = [this, panel](CCoord left, CCoord top, const char* image, const char* pressed,
                                    std::function<void()> action) {
        CBitmap* off = bitmap(image);
        // Each button takes its size from its off image, so the image itself sets the clickable
        // area. Tag 0 is used because presses go to the callback rather than to a listener.
        auto* b = new PushButton(at(left, top, off->getWidth(), off->getHeight()), 0);
        b->setOffBitmap(off);
        b->setPressedBitmap(bitmap(pressed));
        b->setPressCallback(std::move(action));
        panel->addView(b);
        return b;
    };
    auto spinBox = [this, panel](const CRect& r, int32_t tag, int lowest, int highest, bool highestFirst) {
        // The editor listens to the box, and bind ties the box to the parameter under the same
        // tag.
        auto* s = new SpinBox(r, this, tag);
        // The order matters: the lowest number also becomes the one shown while the value is 0.
        if (highestFirst) {
            s->setMaxNumber(highest);
            s->setMinNumber(lowest);
        } else {
            s->setMinNumber(lowest);
            s->setMaxNumber(highest);
        }
        s->setFontColor(kBlue);
        bind(s, tag);
        panel->addView(s);
        return s;
    };

    // The title is centred on the frame: for a frame 900 wide, the label spans 325 to 575.
    auto* title = new CTextLabel(at(frame->getWidth() / 2 - 125, 10, 250, 23), "SETTINGS");
    title->setTransparency(true);
    title->setFont(titleFont());
    panel->addView(title);
    quitButton = pushButton(872, 12, "quit.png", "quit_pressed.png", [this] { hideSettings(); });
    helpButton = pushButton(12, 12, "help.png", "help_pressed.png", [this] { openHelp(); });

    addPageLabel(panel, at(320, 69, 200, 32), "UI SETTINGS", sectionFont());
    addPageLabel(panel, at(320, 108, 130, 24), "VIEW SIZE:");
    // Hidden settings report to hiddenListener rather than the editor, and they send no host
    // gestures. Storing them in hiddenControls by index lets syncHiddenControls refresh them
    // later.
    auto* darkMode = addPageCheckBox(panel, at(320, 130, 156, 30), "DARK MODE", hiddenListener.get(), kDarkMode, false);
    darkMode->setValue(hidden(kDarkMode));
    hiddenControls[kDarkMode] = darkMode;
    alwaysImportBox = addPageCheckBox(panel, at(320, 154, 200, 30), "ALWAYS IMPORT WITH PARAM", hiddenListener.get(),
                                      kAlwaysImportWithParam, false);
    alwaysImportBox->setValue(hidden(kAlwaysImportWithParam));
    hiddenControls[kAlwaysImportWithParam] = alwaysImportBox;

    addPageLabel(panel, at(24, 210, 166, 30), "SOUND SETTINGS", sectionFont());
    // Host parameters use the editor as listener and are bound to their tag, so host changes reach
    // the box.
    auto* legacy = addPageCheckBox(panel, at(24, 244, 156, 30), "LEGACY SOUND", this, kLegacy);
    legacy->setTooltipText("Enable this to sounds like Brakmor V1");
    bind(legacy, kLegacy);
    auto* cutoffRaise = addPageCheckBox(panel, at(24, 268, 156, 30), "CUTOFF RAISE", this, kCutoffRaise);
    cutoffRaise->setTooltipText("Enable cutoff rising on accented note when played fast");
    bind(cutoffRaise, kCutoffRaise);

    addPageLabel(panel, at(24, 320, 172, 30), "MIDI IN SETTINGS", sectionFont());
    addPageLabel(panel, at(24, 360, 142, 20), "VELOCITY THRESHOLD");
    // The velocity threshold alone sets its highest number first, so its shown value at 0 follows
    // the spin box's ordering rule.
    spinBox(at(170, 360, 56, 20), kVelocityThreshold, 10, 117, true);
    addPageLabel(panel, at(24, 386, 142, 20), "SLIDE TIME");
    auto* slideTime = new MiniSlider(at(170, 386, 56, 20), this, kSlideTime);
    // Every move becomes a parameter edit, as from any other control.
    slideTime->setCallback([this](MiniSlider* s) { valueChanged(s); });
    bind(slideTime, kSlideTime);
    panel->addView(slideTime);
    addPageLabel(panel, at(24, 410, 142, 20), "PITCHBEND RANGE");
    spinBox(at(170, 410, 56, 20), kPitchbendRange, 0, 12, false);

    addPageLabel(panel, at(24, 468, 192, 30), "MIDI OUT SETTINGS", sectionFont());
    addPageLabel(panel, at(24, 510, 146, 24), "MIDI OUT TRANSPOSE");
    spinBox(at(170, 510, 56, 20), kMidiOutTranspose, -24, 24, false);
    addPageLabel(panel, at(24, 536, 146, 24), "ACCENT VELOCITY");
    spinBox(at(170, 536, 56, 20), kVelocityAccent, 0, 127, false);
    addPageLabel(panel, at(24, 562, 146, 24), "NO ACCENT VELOCITY");
    spinBox(at(170, 562, 56, 20), kVelocityNoAccent, 0, 127, false);

    addPageLabel(panel, at(320, 210, 170, 30), "RANDOM ASSIGN", sectionFont());
    // Each flag change on the panel is passed to sendRandomFlags, which keeps the editor's
    // randomFlags up to date for setSettingsAsDefaut.
    randomFlagPanel = new RandomFlagContainer(at(320, 244, 200, 400));
    randomFlagPanel->setCallback([this](int32_t flags) { sendRandomFlags(flags); });
    // Its flags are asked of the processor once the editor is open to take the answer.
    panel->addView(randomFlagPanel);

    addPageLabel(panel, at(560, 210, 170, 30), "MIDI ASSIGN", sectionFont());
    auto* midiCc = addPageCheckBox(panel, at(560, 236, 156, 30), "ACTIVATE MIDI CC", this, kMidiAssign);
    bind(midiCc, kMidiAssign);
    midiAssignPanel = new MidiAssignContainer(at(560, 264, 320, 320));
    panel->addView(midiAssignPanel);

    const char* const actionTexts[3] = {"SET AS DEFAULT SETTINGS", "RESET TO FACTORY SETTINGS",
                                        "SET CURRENT PATTERN AS DEFAULT"};
    const CCoord actionWidths[3] = {186, 186, 226};
    const std::function<void()> actions[3] = {[this] { setSettingsAsDefaut(); }, [this] { resetToFactorySettings(); },
                                              [this] { setCurrentPatternAsDefault(); }};
    for (size_t i = 0; i < 3; ++i) {
        // The rows stack 26 apart at tops 100, 126 and 152. Each button sits 4 lower than its
        // label, and the label text starts at x 584, to the right of the button at x 560.
        const CCoord top = 100 + 26 * CCoord(i);
        addPageLabel(panel, at(584, top, actionWidths[i], 30), actionTexts[i]);
        defaultsButtons[i] = pushButton(560, top + 4, "toggle_blue.png", "toggle_blue_pressed.png", actions[i]);
    }

    // Last, so that its open list lies over everything else on the panel.
    auto* viewSize = new DropDown(at(414, 108, 60, 24), hiddenListener.get(), kViewSize);
    // Its tag is a hidden setting's index, not a parameter.
    viewSize->setHostGestures(false);
    // The row order matches viewSizeFor's cases: 1 gives 1365×915, 2 gives 1820×1220, 3 or more
    // gives 728×488, and 0 gives kWidth×kHeight.
    for (const char* row : {"100%", "150%", "200%", "75%"})
        viewSize->addEntry(row);
    viewSize->setBackColor(kWhite);
    viewSize->setFontColor(kBlack);
    viewSize->setValue(hidden(kViewSize));
    panel->addView(viewSize);
    hiddenControls[kViewSize] = viewSize;
}

// The frame owns the page's views; the editor only lets go of its pointers.
void BrakmorEditor::forgetSettingsPage()
{
    // Because these pointers are cleared, showSettings, hideSettings and syncHiddenControls find
    // null and do nothing, instead of reaching views the frame has released.
    settingsPage = nullptr;
    randomFlagPanel = nullptr;
    midiAssignPanel = nullptr;
    alwaysImportBox = nullptr;
    quitButton = nullptr;
    helpButton = nullptr;
    defaultsButtons.fill(nullptr);
    hiddenControls.fill(nullptr);
}

void BrakmorEditor::showSettings()
{
    // The opened flag keeps a click that arrives while the editor is closed from showing the page.
    if (opened && settingsPage)
        settingsPage->setVisible(true);
}

void BrakmorEditor::hideSettings()
{
    if (opened && settingsPage)
        settingsPage->setVisible(false);
}

void BrakmorEditor::syncHiddenControls()
{
    // Nothing is copied unless one of the three dirty flags is set. Otherwise each existing hidden
    // control receives its setting's current value, converted to float.
    if (!opened || !controllerLink || !(sizeDirty || darkModeDirty || alwaysImportDirty))
        return;
    for (size_t i = 0; i < hiddenControls.size(); ++i)
        if (hiddenControls[i])
            hiddenControls[i]->setValue(float(controllerLink->getHiddenParam(int32_t(i))));
}

void BrakmorEditor::setSettingsAsDefaut()
{
    // The defaults gather every hidden setting, each parameter listed in kStoredSettings by its
    // id, and the current random flags. Without a link, all values are stored as 0. A failed store
    // is only written to the debug output.
    UserDefaults values;
    for (size_t i = 0; i < values.hidden.size(); ++i)
        values.hidden[i] = controllerLink ? controllerLink->getHiddenParam(int32_t(i)) : 0.0;
    for (size_t i = 0; i < kStoredSettings.size(); ++i)
        values.params[i] = controllerLink ? controllerLink->getParamNormalized(int32_t(kStoredSettings[i].id)) : 0.0;
    values.randomFlags = randomFlags; // the panel's boxes send every change through sendRandomFlags
    if (!storeUserDefaults(values))
        win::OutputDebugStringA("BrakmorEditor::setSettingsAsDefaut > Error can't create / open settings \n");
}

void BrakmorEditor::resetToFactorySettings()
{
    if (controllerLink) {
        // The first three hidden settings are reset to 0, and every stored parameter goes back to
        // its factory value through the link.
        for (int32_t i = 0; i < 3; ++i)
            controllerLink->setHiddenParam(i, 0.0);
        for (const StoredSetting& s : kStoredSettings)
            controllerLink->setParam(int32_t(s.id), s.factory);
    }
    // The factory flags are sent first, and the panel's boxes are then set to match them so the
    // page shows the reset.
    sendRandomFlags(kFactoryRandomFlags);
    if (randomFlagPanel)
        randomFlagPanel->setFlags(kFactoryRandomFlags);
    // Without a stored key there is nothing to switch off.
    deactivateUserDefaults();
}

void BrakmorEditor::setCurrentPatternAsDefault()
{
    const std::string path = userDefaultPatternPath();
    // An empty path means no folder is known. The user gets a note and nothing is written.
    if (path.empty()) {
        win::OutputDebugStringA("BrakmorEditor::setCurrentPatternAsDefault > no data folder \n");
        showNote(NoteKind::kDefaultPattern, {"The default pattern was not saved: no folder for it is known."});
        return;
    }
    const std::string what = "The default pattern was not saved as " + path;
    // The folder is made here: the pattern writer only writes files.
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing, and a parent
    // folder that already exists is not an error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        win::OutputDebugStringA("BrakmorEditor::setCurrentPatternAsDefault > Error can't create the pattern folder \n");
        // The system error number is kept in lastExportError before noteExport reports the failed
        // save.
        lastExportError = error.value();
        noteExport(NoteKind::kDefaultPattern, what, false);
        return;
    }
    // Whatever sendPatternExport returns is the success flag that noteExport reports.
    noteExport(NoteKind::kDefaultPattern, what, sendPatternExport(path, "303"));
}

void BrakmorEditor::openHelp()
{
    // Without an openAddress callback nothing happens. A failed open is only written to the debug
    // output.
    if (openAddress && !openAddress(kManualAddress))
        win::OutputDebugStringA("BrakmorEditor::openHelp > Error can't open the manual \n");
}
