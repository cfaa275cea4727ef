// The settings page on the headless frame: where its controls sit, what each one changes, and
// the user's defaults it stores in the registry stand-in.
#include "ScopedEnv.h"
#include "EditorFixture.h"

#include "BrakmorSynth.h"
#include "CBitmap.h"
#include "CCheckBox.h"
#include "CTextLabel.h"
#include "DebugOutput.h"
#include "DropDown.h"
#include "EngineMaker.h"
#include "HiddenParams.h"
#include "MidiAssignContainer.h"
#include "MiniSlider.h"
#include "PushButton.h"
#include "RandomFlagContainer.h"
#include "SettingsView.h"
#include "SpinBox.h"
#include "TempFolder.h"
#include "UserDefaults.h"
#include "WinRegistry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace brakmor::test {
namespace {

using namespace VSTGUI;

// Creates the output folder on every call, so any test may write first.
std::string outputPath(const std::string& name)
{
    std::filesystem::create_directories(BRAKMOR_TEST_OUTPUT);
    return std::string(BRAKMOR_TEST_OUTPUT) + "/" + name;
}

// Turns width and height into corners, for example at(320, 69, 200, 32) gives (320, 69, 520, 101).
CRect at(CCoord left, CCoord top, CCoord width, CCoord height)
{
    return CRect(left, top, left + width, top + height);
}

// The raw bytes of one stored value, or nothing.
std::optional<std::vector<uint8_t>> storedBytes(const char* name)
{
    // Without a readable settings key there is no value at all.
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kUserSettingsKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return std::nullopt;
    // Sixteen bytes cover every value read here. RegQueryValueExA replaces size with the value's
    // real length, and fails on a longer value, which then counts as missing.
    std::vector<uint8_t> bytes(16);
    win::DWORD size = win::DWORD(bytes.size());
    win::DWORD type = 0;
    // Only binary values count; another type gives nothing.
    const bool ok = win::RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &size) == win::ERROR_SUCCESS &&
                    type == win::REG_BINARY;
    // The key is closed on both outcomes before returning.
    win::RegCloseKey(key);
    if (!ok)
        return std::nullopt;
    // Cuts the buffer to the real length, for example 8 for a double or 4 for the random flags.
    bytes.resize(size);
    return bytes;
}

// Needs exactly eight bytes and copies them into a double in host byte order; any other length
// gives nothing.
std::optional<double> storedDouble(const char* name)
{
    const auto bytes = storedBytes(name);
    if (!bytes || bytes->size() != 8)
        return std::nullopt;
    double v;
    std::memcpy(&v, bytes->data(), 8);
    return v;
}

// Members are built in declaration order, so data exists before dataHome reads its path. The
// constructor runs before SetUp, so the editor sees XDG_DATA_HOME from the start.
class SettingsPageTest : public EditorTest {
protected:
    SettingsPageTest() : dataHome("XDG_DATA_HOME", data.path().c_str()) {}

    // Is nullptr once the editor is closed.
    SettingsView* page() const { return editor->settingsContainer(); }

    // The page's label or check box with this text.
    CView* find(const std::string& text) const
    {
        // Searches only the page's direct children and returns the first label or check box with
        // this exact text, or nullptr.
        for (uint32_t i = 0; i < page()->getNbViews(); ++i) {
            CView* v = page()->getView(i);
            if (auto* l = dynamic_cast<CTextLabel*>(v); l && l->getText() == text)
                return v;
            if (auto* b = dynamic_cast<CCheckBox*>(v); b && b->getTitle() == text)
                return v;
        }
        return nullptr;
    }

    CCheckBox* checkBox(const std::string& title) const { return dynamic_cast<CCheckBox*>(find(title)); }

    // A fatal assertion here ends only this helper, so tests keep going after it.
    void openPage()
    {
        window->click(centre(parts().settingsButton()));
        ASSERT_TRUE(page()->isVisible());
    }

    // What the controller's parameter listener does for every edit the link takes.
    void echoParameterEdits()
    {
        // Feeds each of the link's values for ids 0 to kNumControls - 1 back into
        // parameterChanged, so the controls take them up.
        for (int32_t id = 0; id < BrakmorEditor::kNumControls; ++id)
            editor->parameterChanged(id, link->params[size_t(id)]);
    }

    ScopedRegistry registry;
    TempFolder data;
    ScopedEnv dataHome;
};

TEST_F(SettingsPageTest, SettingsButtonShowsThePageOverTheEditorAndQuitHidesIt)
{
    // The page starts hidden and covers the whole 910 by 610 editor.
    ASSERT_NE(page(), nullptr);
    EXPECT_FALSE(page()->isVisible());
    EXPECT_EQ(page()->getViewSize(), CRect(0, 0, 910, 610));
    openPage();
    // A press on the page reaches the page, not the step grid under it.
    window->click(centre(parts().stepButton(0)));
    // The click lands where a step button lies under the page, and it sends nothing.
    EXPECT_TRUE(link->log.empty()) << ::testing::PrintToString(link->log);

    // The pressed image is checked between press and release; the page hides on release.
    window->mouseDown(centre(parts().quitButton()));
    EXPECT_EQ(parts().quitButton()->getCurrentBitmap()->getResourceDescription().getName(), "quit_pressed.png");
    window->mouseUp(centre(parts().quitButton()));
    EXPECT_FALSE(page()->isVisible());

    // Closed, the editor holds no page any more and the buttons' actions do nothing.
    editor->close();
    // After close the show and hide calls below must do nothing harmful with no page.
    EXPECT_EQ(page(), nullptr);
    editor->showSettings();
    editor->hideSettings();
}

TEST_F(SettingsPageTest, EveryElementSitsWhereTheLayoutPutsIt)
{
    // One expected placement: a trace name, the view found, and its rectangle in the page.
    struct Place {
        const char* what;
        CView* view;
        CRect rect;
    };
    // The title is centred on x = 455, half the page's width: 455 - 125 = 330, with width 250.
    const std::vector<Place> places = {
        {"title", find("SETTINGS"), at(455 - 125, 10, 250, 23)},
        {"quit", parts().quitButton(), at(872, 12, 26, 26)},
        {"help", parts().helpButton(), at(12, 12, 26, 26)},
        {"UI SETTINGS", find("UI SETTINGS"), at(320, 69, 200, 32)},
        {"VIEW SIZE:", find("VIEW SIZE:"), at(320, 108, 130, 24)},
        {"view size list", parts().hiddenControl(kViewSize), at(414, 108, 60, 24)},
        {"DARK MODE", parts().hiddenControl(kDarkMode), at(320, 130, 156, 30)},
        {"ALWAYS IMPORT", parts().alwaysImportBox(), at(320, 154, 200, 30)},
        {"SOUND SETTINGS", find("SOUND SETTINGS"), at(24, 210, 166, 30)},
        {"LEGACY SOUND", editor->control(kLegacy), at(24, 244, 156, 30)},
        {"CUTOFF RAISE", editor->control(kCutoffRaise), at(24, 268, 156, 30)},
        {"MIDI IN SETTINGS", find("MIDI IN SETTINGS"), at(24, 320, 172, 30)},
        {"VELOCITY THRESHOLD", find("VELOCITY THRESHOLD"), at(24, 360, 142, 20)},
        {"velocity threshold", editor->control(kVelocityThreshold), at(170, 360, 56, 20)},
        {"SLIDE TIME", find("SLIDE TIME"), at(24, 386, 142, 20)},
        {"slide time", editor->control(kSlideTime), at(170, 386, 56, 20)},
        {"PITCHBEND RANGE", find("PITCHBEND RANGE"), at(24, 410, 142, 20)},
        {"pitch-bend range", editor->control(kPitchbendRange), at(170, 410, 56, 20)},
        {"MIDI OUT SETTINGS", find("MIDI OUT SETTINGS"), at(24, 468, 192, 30)},
        {"MIDI OUT TRANSPOSE", find("MIDI OUT TRANSPOSE"), at(24, 510, 146, 24)},
        {"transpose", editor->control(kMidiOutTranspose), at(170, 510, 56, 20)},
        {"ACCENT VELOCITY", find("ACCENT VELOCITY"), at(24, 536, 146, 24)},
        {"accent velocity", editor->control(kVelocityAccent), at(170, 536, 56, 20)},
        {"NO ACCENT VELOCITY", find("NO ACCENT VELOCITY"), at(24, 562, 146, 24)},
        {"no-accent velocity", editor->control(kVelocityNoAccent), at(170, 562, 56, 20)},
        {"RANDOM ASSIGN", find("RANDOM ASSIGN"), at(320, 210, 170, 30)},
        {"random panel", parts().randomFlagPanel(), at(320, 244, 200, 400)},
        {"MIDI ASSIGN", find("MIDI ASSIGN"), at(560, 210, 170, 30)},
        {"ACTIVATE MIDI CC", editor->control(kMidiAssign), at(560, 236, 156, 30)},
        {"MIDI table", parts().midiAssignPanel(), at(560, 264, 320, 320)},
        {"SET AS DEFAULT SETTINGS", find("SET AS DEFAULT SETTINGS"), at(584, 100, 186, 30)},
        {"set as default", parts().defaultsButton(0), at(560, 104, 20, 20)},
        {"RESET TO FACTORY SETTINGS", find("RESET TO FACTORY SETTINGS"), at(584, 126, 186, 30)},
        {"reset", parts().defaultsButton(1), at(560, 130, 20, 20)},
        {"SET CURRENT PATTERN AS DEFAULT", find("SET CURRENT PATTERN AS DEFAULT"), at(584, 152, 226, 30)},
        {"pattern as default", parts().defaultsButton(2), at(560, 156, 20, 20)},
    };
    // ASSERT_NE stops the test at the first view that is missing, before it is dereferenced.
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        ASSERT_NE(p.view, nullptr);
        EXPECT_EQ(p.view->getParentView(), page());
        EXPECT_EQ(p.view->getViewSize(), p.rect);
    }
    // The list is added last, so its open rows lie over everything else.
    EXPECT_EQ(page()->getView(page()->getNbViews() - 1), parts().hiddenControl(kViewSize));

    // The spin boxes' ranges: their numbers are what the musician reads.
    struct Range {
        int32_t id;
        int lowest, highest;
    };
    // Ranges as the musician reads them, checked on each box after a cast that gives nullptr for
    // anything but a SpinBox.
    for (const Range& r :
         {Range{kVelocityThreshold, 10, 117}, Range{kPitchbendRange, 0, 12}, Range{kMidiOutTranspose, -24, 24},
          Range{kVelocityAccent, 0, 127}, Range{kVelocityNoAccent, 0, 127}}) {
        auto* box = dynamic_cast<SpinBox*>(editor->control(r.id));
        ASSERT_NE(box, nullptr) << r.id;
        EXPECT_EQ(box->getMinNumber(), r.lowest) << r.id;
        EXPECT_EQ(box->getMaxNumber(), r.highest) << r.id;
    }
}

TEST_F(SettingsPageTest, HiddenSettingsGoToTheLinkAndFollowItsRefresh)
{
    openPage();
    auto* list = dynamic_cast<DropDown*>(parts().hiddenControl(kViewSize));
    ASSERT_NE(list, nullptr);
    // Row k of the open list lies k + 1 rows under the closed list.
    const CPoint listCentre = centre(list);
    // Opens the list, then clicks entry + 1 rows of 24 pixels below its centre; entry 2 is 72
    // pixels down.
    auto choose = [&](int entry) {
        window->click(listCentre);
        window->click(CPoint(listCentre.x, listCentre.y + 24 * (entry + 1)));
    };
    // Four entries spread over 0 to 1 in steps of 1/3: entry 2 gives 2/3, entry 3 gives 1, and
    // entry 0 gives 0.
    choose(2);
    EXPECT_NEAR(link->hidden[kViewSize], 2.0 / 3.0, 1e-6) << "200%";
    choose(3);
    EXPECT_EQ(link->hidden[kViewSize], 1.0) << "75%";
    choose(0);
    EXPECT_EQ(link->hidden[kViewSize], 0.0) << "100%";

    window->click(centre(parts().hiddenControl(kDarkMode)));
    EXPECT_EQ(link->hidden[kDarkMode], 1.0);
    // Two clicks switch the box on and then off again.
    window->click(centre(parts().alwaysImportBox()));
    EXPECT_EQ(link->hidden[kAlwaysImportWithParam], 1.0);
    window->click(centre(parts().alwaysImportBox()));
    EXPECT_EQ(link->hidden[kAlwaysImportWithParam], 0.0);
    // Hidden settings change only the link's hidden values, never the host parameter log.
    EXPECT_TRUE(link->log.empty()) << "no host parameter: " << ::testing::PrintToString(link->log);

    // Changed elsewhere (a loaded state), the box follows on the next refresh.
    link->hidden[kAlwaysImportWithParam] = 1.0;
    // Returns true while the editor is open; the box changes only on the next refresh timer.
    EXPECT_TRUE(editor->hiddenSettingChanged(kAlwaysImportWithParam));
    editor->onRefreshTimer();
    EXPECT_TRUE(parts().alwaysImportBox()->isChecked());
}

// Both fronts pass a hidden setting changed outside the editor on by its index.
TEST_F(SettingsPageTest, EachHiddenSettingChangedElsewhereRefreshesItsOwnView)
{
    int resizes = 0;
    // Counts resize requests, which only a change of view size should bring.
    editor->setViewResizeRequest([&](int32_t, int32_t) { ++resizes; });
    const CColor light(227, 227, 227, 255);
    for (int32_t index : {kViewSize, kDarkMode, kAlwaysImportWithParam}) {
        SCOPED_TRACE(index);
        // All three change (150 %, dark, import with parameters); one of them is told.
        link->hidden = {1.0 / 3.0, 1.0, 1.0};
        resizes = 0;
        // Only one index is reported, yet the refresh reads all three values.
        EXPECT_TRUE(editor->hiddenSettingChanged(index));
        EXPECT_FALSE(parts().alwaysImportBox()->isChecked()) << "shown at the next refresh";
        editor->onRefreshTimer();
        // Only the view size asks for a resize, and only dark mode changes the frame's background.
        EXPECT_EQ(resizes, index == kViewSize ? 1 : 0);
        EXPECT_EQ(editor->getFrame()->getBackgroundColor() != light, index == kDarkMode);
        EXPECT_TRUE(parts().alwaysImportBox()->isChecked()) << "the page's controls follow every one";

        // hiddenSettingsChanged reports all three at once, bringing back the light background and
        // an empty box.
        link->hidden = {0.0, 0.0, 0.0};
        editor->hiddenSettingsChanged();
        editor->onRefreshTimer();
        EXPECT_EQ(editor->getFrame()->getBackgroundColor(), light);
        EXPECT_FALSE(parts().alwaysImportBox()->isChecked());
    }
    editor->close();
    // Once closed, a report is refused.
    EXPECT_FALSE(editor->hiddenSettingChanged(kDarkMode));
}

TEST_F(SettingsPageTest, ParameterControlsEditTheirParameters)
{
    openPage();
    window->click(centre(editor->control(kLegacy)));
    window->click(centre(editor->control(kMidiAssign)));
    // The upper half of a spin box counts up.
    const CRect& velocity = editor->control(kVelocityThreshold)->getViewSize();
    // Upper half: 10 becomes 11, and (11 - 10) / (117 - 10) = 1/107.
    window->click(CPoint(velocity.left + 10, velocity.top + 4));
    const CRect& slide = editor->control(kSlideTime)->getViewSize();
    // Dragging 40 pixels past the right edge pins the slider at its end, 1.00.
    window->drag(CPoint(slide.left + 3, slide.top + 10), CPoint(slide.right + 40, slide.top + 10), 4);

    auto has = [&](const std::string& entry) {
        return std::find(link->log.begin(), link->log.end(), entry) != link->log.end();
    };
    EXPECT_TRUE(has("param 34 1.00"));
    EXPECT_TRUE(has("param 40 1.00"));
    EXPECT_TRUE(has("param 35 " + RecordingLink::fixed(1.0 / 107.0))) << "10 to 11 of 10..117";
    EXPECT_TRUE(has("param 12 1.00")) << "the slide-time slider pushed to its end"
                                      << ::testing::PrintToString(link->log);
}

TEST_F(SettingsPageTest, RandomAssignShowsTheProcessorsFlagsAndSendsTheUsersChanges)
{
    // Opening asks the processor for the flags the panel shows.
    editor->close();
    link->log.clear();
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative, &forwarder));
    // Reopening makes a new frame, so the window is fetched again.
    window = HeadlessFrame::of(editor->getFrame());
    EXPECT_NE(std::find(link->log.begin(), link->log.end(), "int GetRandomFlags 1"), link->log.end());
    link->log.clear();

    // 7 sets bits 0 to 2, so the first three boxes are checked, and the processor is told nothing.
    editor->onRandomFlags(7);
    for (int i = 0; i < RandomFlagContainer::kBoxes; ++i)
        EXPECT_EQ(parts().randomFlagPanel()->box(i)->isChecked(), i < 3) << i;
    EXPECT_TRUE(link->log.empty());

    openPage();
    // A box's centre is in the panel's coordinates, so the panel's top-left is added. Box 6 adds
    // bit 64: 7 + 64 = 71.
    window->click(centre(parts().randomFlagPanel()->box(6)) + parts().randomFlagPanel()->getViewSize().getTopLeft());
    EXPECT_EQ(link->log, std::vector<std::string>{"int SetRandomFlags 71"}) << "and no host gesture on parameter 6";
    EXPECT_EQ(editor->getRandomFlags(), 71) << "the RANDOM button uses them at once";
}

TEST_F(SettingsPageTest, SetAsDefaultStoresTypedValuesThatANewEngineAndControllerRead)
{
    link->hidden = {2.0 / 3.0, 1.0, 1.0};
    // One value per stored setting, in the order of kStoredSettings.
    const double stored[9] = {1.0, 0.25, 0.5, 0.0, 0.75, 0.125, 0.375, 1.0, 0.5};
    for (size_t i = 0; i < kStoredSettings.size(); ++i)
        link->params[kStoredSettings[i].id] = stored[i];
    // 0x1ff sets the nine low bits.
    editor->onRandomFlags(0x1ff);
    openPage();
    window->click(centre(parts().defaultsButton(0)));

    EXPECT_EQ(storedDouble("active"), 1.0);
    EXPECT_EQ(storedDouble("size"), 2.0 / 3.0);
    EXPECT_EQ(storedDouble("darkmode"), 1.0);
    EXPECT_EQ(storedDouble("alwaysimportwithparam"), 1.0);
    for (size_t i = 0; i < kStoredSettings.size(); ++i)
        EXPECT_EQ(storedDouble(kStoredSettings[i].name), stored[i]) << kStoredSettings[i].name;
    // The flags are stored as four little-endian bytes: 0x1ff gives ff 01 00 00.
    EXPECT_EQ(storedBytes("randomflags"), (std::vector<uint8_t>{0xff, 0x01, 0, 0}));

    // A new engine and a fresh HiddenParams both read the stored defaults back.
    const std::unique_ptr<BrakmorSynth> engine = makeEngine();
    for (size_t i = 0; i < kStoredSettings.size(); ++i)
        EXPECT_FLOAT_EQ(engine->getParameter(kStoredSettings[i].id), float(stored[i])) << kStoredSettings[i].name;
    EXPECT_EQ(engine->getRandomFlags(), 0x1ff);
    HiddenParams hidden;
    loadHiddenDefaults(hidden);
    EXPECT_EQ(hidden.values[kViewSize], 2.0 / 3.0);
    EXPECT_EQ(hidden.values[kDarkMode], 1.0);
    EXPECT_EQ(hidden.values[kAlwaysImportWithParam], 1.0);
}

TEST_F(SettingsPageTest, SetAsDefaultWithoutAWritableKeyOnlyReportsIt)
{
    // A file where the key's folder should be: the key cannot be made.
    const std::string blocked = registry.path() + "/Veldrinax";
    // A plain file takes the name the key's folder needs.
    ASSERT_TRUE(std::fopen(blocked.c_str(), "w") != nullptr);
    // Static, so the lambda can reach it without capturing and still convert to a DebugSink.
    static std::vector<std::string> texts;
    texts.clear();
    // The previous sink is kept and put back right after the call.
    const win::DebugSink previous = win::setDebugSink([](const char* t) { texts.emplace_back(t); });
    editor->setSettingsAsDefaut();
    win::setDebugSink(previous);
    // The exact text, trailing space and newline included.
    EXPECT_EQ(texts,
              std::vector<std::string>{"BrakmorEditor::setSettingsAsDefaut > Error can't create / open settings \n"});
    EXPECT_TRUE(link->log.empty());
}

TEST_F(SettingsPageTest, ResetGoesBackToFactoryValuesAndSwitchesTheStoredOnesOff)
{
    // User defaults that differ from the factory values, stored before the reset.
    UserDefaults mine;
    mine.hidden = {1.0, 1.0, 1.0};
    mine.params.fill(0.9);
    mine.randomFlags = 0x100;
    ASSERT_TRUE(storeUserDefaults(mine));
    link->hidden = {1.0, 1.0, 1.0};
    for (const StoredSetting& s : kStoredSettings)
        link->params[s.id] = 0.9;
    editor->onRandomFlags(0x100);
    openPage();
    window->click(centre(parts().defaultsButton(1)));

    // Factory values go out one parameter at a time, then the random flags 7.
    EXPECT_EQ(link->log, (std::vector<std::string>{"param 34 0.00", "param 35 0.67", "param 12 0.00", "param 39 1.00",
                                                   "param 36 0.50", "param 37 1.00", "param 38 0.50", "param 40 0.00",
                                                   "param 41 1.00", "int SetRandomFlags 7"}));
    EXPECT_EQ(link->hidden, (std::array<double, 3>{0.0, 0.0, 0.0}));
    // "active" is switched off while the other stored values stay, so a new engine uses the
    // factory 0 for kLegacy.
    EXPECT_EQ(storedDouble("active"), 0.0);
    EXPECT_EQ(storedDouble("legacy"), 0.9) << "kept, but no longer applied";
    EXPECT_FLOAT_EQ(makeEngine()->getParameter(kLegacy), 0.f);

    // The controls show the factory values once the parameters come back.
    echoParameterEdits();
    editor->hiddenSettingsChanged();
    editor->onRefreshTimer();
    struct Shown {
        int32_t id;
        int32_t number;
    };
    // The boxes round to the nearest number: 0.6725 of 10..117 shows 82, 0.5 of 0..127 shows 64.
    for (const Shown& s : {Shown{kVelocityThreshold, 82}, Shown{kPitchbendRange, 12}, Shown{kMidiOutTranspose, 0},
                           Shown{kVelocityAccent, 127}, Shown{kVelocityNoAccent, 64}})
        EXPECT_EQ(dynamic_cast<SpinBox*>(editor->control(s.id))->getNumber(), s.number) << s.id;
    EXPECT_FALSE(dynamic_cast<CCheckBox*>(editor->control(kLegacy))->isChecked());
    EXPECT_FALSE(dynamic_cast<CCheckBox*>(editor->control(kMidiAssign))->isChecked());
    EXPECT_TRUE(dynamic_cast<CCheckBox*>(editor->control(kCutoffRaise))->isChecked());
    EXPECT_EQ(parts().randomFlagPanel()->getFlags(), 7);
    for (int i = 0; i < RandomFlagContainer::kBoxes; ++i)
        EXPECT_EQ(parts().randomFlagPanel()->box(i)->isChecked(), i < 3) << i;
    EXPECT_FALSE(parts().alwaysImportBox()->isChecked());
    EXPECT_EQ(parts().hiddenControl(kViewSize)->getValue(), 0.f);

    // Without a stored key nothing is created.
    std::filesystem::remove_all(registry.path() + "/Veldrinax");
    editor->resetToFactorySettings();
    EXPECT_FALSE(storedDouble("active").has_value());
}

TEST_F(SettingsPageTest, CurrentPatternAsDefaultMakesTheMissingFolderAndExportsThere)
{
    // The USER folder under the data home does not exist before the click.
    const std::string folder = data.path() + "/Veldrinax/Brakmor/Patterns/USER";
    ASSERT_FALSE(std::filesystem::exists(folder));
    openPage();
    window->click(centre(parts().defaultsButton(2)));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Exactly one message, a pattern export into the new folder.
    ASSERT_EQ(link->log.size(), 1u);
    EXPECT_EQ(link->log[0].rfind("binary PatternExport", 0), 0u) << link->log[0];
}

TEST_F(SettingsPageTest, HelpOpensTheManualsAddress)
{
    std::vector<std::string> opened;
    // Records the address instead of opening it, and reports success.
    editor->setAddressOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    openPage();
    window->click(centre(parts().helpButton()));
    EXPECT_EQ(opened, std::vector<std::string>{BrakmorEditor::kManualAddress});
}

// The page over the editor in both skins. Probes: the two bars under the title, the panel's
// rounded corner letting the editor show through, the check marks and the action buttons.
TEST_F(SettingsPageTest, ThePageRendersInBothSkins)
{
    // Seven random flags and CUTOFF RAISE switched on give check marks to probe.
    editor->onRandomFlags(7);
    link->params[kCutoffRaise] = 1.0;
    editor->parameterChanged(kCutoffRaise, 1.0);
    openPage();
    // Carries the light pass's panel brightness into the dark pass.
    int lightPanel = 0;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            // The dark skin's frame colour and background under the page.
            editor->getFrame()->setBackgroundColor(CColor(29, 29, 27, 255));
            // setBackground takes its own reference, and forget drops the one made by new.
            auto* background = new CBitmap(CResourceDescription("dm_background.png"));
            parts().mainView()->setBackground(background);
            background->forget();
            parts().mainView()->invalid();
        }
        const std::string path = outputPath(dark ? "settings_dark_100.png" : "settings_light_100.png");
        ASSERT_TRUE(window->writePNG(path));

        // (300, 300) lies inside the page's panel in both skins.
        const CColor panel = window->getPixel(300, 300);
        EXPECT_LT(panel.red, 30) << "the dark panel";
        const int panelSum = panel.red + panel.green + panel.blue;
        if (dark) {
            EXPECT_LT(panelSum, lightPanel) << "the editor's own skin shows faintly through";
        }
        lightPanel = panelSum;
        const CColor darkBar = window->getPixel(100, 42);
        const CColor lightBar = window->getPixel(455, 42);
        EXPECT_GT(darkBar.red, panel.red);
        EXPECT_GT(lightBar.red, darkBar.red + 20);
        EXPECT_LT(window->getPixel(380, 42).red, lightBar.red) << "the lighter bar starts at 388";
        // The corner pixel is drawn, but it differs from the panel because the page's corner is
        // rounded.
        EXPECT_GT(window->getPixel(1, 1).alpha, 0);
        EXPECT_NE(window->getPixel(1, 1), panel) << "the rounded corner shows what lies under the page";

        // Check marks are blue: NOTES of RANDOM ASSIGN and CUTOFF RAISE.
        const CCheckBox* boxes[] = {parts().randomFlagPanel()->box(0),
                                    static_cast<const CCheckBox*>(editor->control(kCutoffRaise))};
        // Boxes in the random panel have panel coordinates, so the panel's origin (320, 244) is
        // added.
        for (const CCheckBox* box : boxes) {
            CRect b = box->getBoxRect();
            if (box->getParentView() == parts().randomFlagPanel())
                b.offset(320, 244);
            bool blue = false;
            // Any strongly blue pixel within the box rectangle counts as a check mark.
            for (CCoord x = b.left; x < b.right; ++x)
                for (CCoord y = b.top; y < b.bottom; ++y) {
                    const CColor c = window->getPixel(int(x), int(y));
                    blue = blue || (c.blue > 150 && c.red < 80 && c.green < 80);
                }
            EXPECT_TRUE(blue);
        }
        // The action buttons show the blue toggle image.
        const CColor action = window->getPixel(570, 114);
        EXPECT_GT(action.blue, action.red + 80);
    }

    // The open view-size list lies over the check boxes below it: drawn over them, and the one
    // that takes a click there.
    window->click(centre(parts().hiddenControl(kViewSize)));
    ASSERT_TRUE(window->writePNG(outputPath("settings_view_size_open.png")));
    // (470, 160) lies in the ALWAYS IMPORT box's rectangle, now under the open list.
    const CColor row = window->getPixel(470, 160);
    EXPECT_GT(row.red + row.green + row.blue, 300);
    EXPECT_EQ(page()->getViewAt(CPoint(470, 160)), parts().hiddenControl(kViewSize));
}

} // namespace
} // namespace brakmor::test
