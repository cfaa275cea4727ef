// The settings page over the real controller and processor: the user's defaults it stores are
// what the next instance starts with, the factory reset switches them off, and the default
// pattern lands where the next engine looks for it.
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "BrakmorEditor.h"
#include "CCheckBox.h"
#include "EditorParts.h"
#include "EngineTypes.h"
#include "HeadlessFrame.h"
#include "MessageTestHost.h"
#include "PatternFile.h"
#include "PluginInstance.h"
#include "PlatformFactory.h"
#include "RandomFlagContainer.h"
#include "SpinBox.h"
#include "TempFolder.h"
#include "UserSettingsKey.h"
#include "VSTGUIEditorInterface.h"
#include "Vst3ControllerLink.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

using brakmor::test::EditorParts;

namespace {

using namespace msgtest;

// XDG_DATA_HOME points at a fresh temp folder, so the stored defaults and patterns written by one
// Instance are found by the next one in the same test, and each test starts with none. The
// registry is declared first, so it is destroyed last.
class SettingsDefaultsTest : public ::testing::Test {
protected:
    SettingsDefaultsTest()
    {
        VSTGUI::setPlatformFactory(nullptr);
        // This runs before any Instance is built, so every path they derive from XDG_DATA_HOME
        // lands in the temp folder. The last argument 1 overwrites any value the environment
        // already had.
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        host = owned(new TestHostApplication);
    }
    // The variable is removed so later tests in the same process do not inherit a folder that
    // TempFolder deletes.
    ~SettingsDefaultsTest() override { unsetenv("XDG_DATA_HOME"); }

    ScopedRegistry registry;
    TempFolder data;
    IPtr<TestHostApplication> host;
};

// One value for each kStoredSettings entry, in the same order. The loops index kMine by
// kStoredSettings' index, so that list may not grow beyond nine entries.
const double kMine[9] = {1.0, 0.25, 0.5, 0.0, 0.75, 0.125, 0.375, 1.0, 0.5};

TEST_F(SettingsDefaultsTest, StoredDefaultsAreWhatTheNextInstanceStartsWith)
{
    {
        // The first instance lives in its own scope and is destroyed before next is built. Next
        // can then only see what setSettingsAsDefaut wrote to disk.
        Instance first(host);
        EXPECT_TRUE(first.link->setHiddenParam(kViewSize, 1.0 / 3.0));
        EXPECT_TRUE(first.link->setHiddenParam(kDarkMode, 1.0));
        EXPECT_TRUE(first.link->setHiddenParam(kAlwaysImportWithParam, 1.0));
        for (size_t i = 0; i < kStoredSettings.size(); ++i)
            first.link->setParam(int32_t(kStoredSettings[i].id), kMine[i]);
        first.editor->onRandomFlags(kRandomNotes | kRandomDelay);
        first.editor->setSettingsAsDefaut();
    }
    Instance next(host);
    const HiddenParams& hidden = next.controller->hiddenParams();
    // Hidden values are doubles and must come back exactly. Engine parameters are compared as
    // floats.
    EXPECT_EQ(hidden.values[kViewSize], 1.0 / 3.0);
    EXPECT_EQ(hidden.values[kDarkMode], 1.0);
    EXPECT_EQ(hidden.values[kAlwaysImportWithParam], 1.0);
    for (size_t i = 0; i < kStoredSettings.size(); ++i)
        EXPECT_FLOAT_EQ(next.engine().getParameter(kStoredSettings[i].id), float(kMine[i])) << kStoredSettings[i].name;
    EXPECT_EQ(next.engine().getRandomFlags(), kRandomNotes | kRandomDelay);
    // The new editor shows them: the hidden settings on opening, the flags once the processor answers.
    EXPECT_FLOAT_EQ(EditorParts(*next.editor).hiddenControl(kViewSize)->getValue(), 1.f / 3.f);
    EXPECT_TRUE(EditorParts(*next.editor).alwaysImportBox()->isChecked());
    EXPECT_EQ(EditorParts(*next.editor).randomFlagPanel()->getFlags(), kRandomNotes | kRandomDelay);
}

TEST_F(SettingsDefaultsTest, FactoryResetShowsTheFactoryValuesAndTheNextInstanceIgnoresTheStoredOnes)
{
    {
        Instance first(host);
        for (size_t i = 0; i < kStoredSettings.size(); ++i)
            first.link->setParam(int32_t(kStoredSettings[i].id), kMine[i]);
        first.link->setHiddenParam(kDarkMode, 1.0);
        first.editor->onRefreshTimer();
        const VSTGUI::CColor light(227, 227, 227, 255);
        ASSERT_NE(first.editor->getFrame()->getBackgroundColor(), light);
        // 0x1ff turns on all nine low flag bits, so the later expectation of 7 shows the reset
        // replaced them rather than keeping them.
        first.editor->onRandomFlags(0x1ff);
        first.editor->setSettingsAsDefaut();

        // The reset comes after the defaults were stored, so the factory values must also win over
        // the stored ones.
        first.editor->resetToFactorySettings();
        EXPECT_EQ(first.controller->hiddenParams().values[kDarkMode], 0.0);
        EXPECT_EQ(first.engine().getRandomFlags(), 7);
        first.editor->onRefreshTimer();
        EXPECT_EQ(first.editor->getFrame()->getBackgroundColor(), light) << "the factory skin at the next refresh";
        struct Shown {
            int32_t id;
            int32_t number;
        };
        // The boxes round to the nearest number: 0.6725 of 10..117 shows 82, 0.5 of 0..127 shows 64.
        for (const Shown& s : {Shown{kVelocityThreshold, 82}, Shown{kPitchbendRange, 12}, Shown{kMidiOutTranspose, 0},
                               Shown{kVelocityAccent, 127}, Shown{kVelocityNoAccent, 64}})
            EXPECT_EQ(dynamic_cast<SpinBox*>(first.control(s.id))->getNumber(), s.number) << s.id;
        EXPECT_FALSE(dynamic_cast<VSTGUI::CCheckBox*>(first.control(kLegacy))->isChecked());
        EXPECT_FALSE(dynamic_cast<VSTGUI::CCheckBox*>(first.control(kMidiAssign))->isChecked());
        EXPECT_TRUE(dynamic_cast<VSTGUI::CCheckBox*>(first.control(kCutoffRaise))->isChecked());
        EXPECT_FALSE(
            dynamic_cast<VSTGUI::CCheckBox*>(EditorParts(*first.editor).hiddenControl(kDarkMode))->isChecked());
        EXPECT_EQ(EditorParts(*first.editor).randomFlagPanel()->getFlags(), 7);
        // Every factory value reached the host as an edit.
        int performed = 0;
        for (const auto& c : first.handler->calls)
            performed += c.what == "perform";
        EXPECT_GE(performed, 9);
    }
    Instance next(host);
    // A default-built engine holds the factory values. Matching it shows the next instance ignored
    // the defaults stored before the reset.
    BrakmorSynth builtIn;
    for (const StoredSetting& s : kStoredSettings)
        EXPECT_EQ(next.engine().getParameter(s.id), builtIn.getParameter(s.id)) << s.name;
    EXPECT_EQ(next.controller->hiddenParams().values[kDarkMode], 0.0);
}

// Three hidden settings, indices 0 to 2, accept only finite values from 0 through 1. Any other
// index, NaN, infinity, or a value outside that range is refused.
TEST_F(SettingsDefaultsTest, HiddenSettingsRefuseValuesOutsideZeroToOne)
{
    Instance one(host);
    struct Case {
        int32_t index;
        double value;
        bool taken;
    };
    const Case cases[] = {
        {kViewSize, 2.0 / 3.0, true},
        {kViewSize, -0.01, false},
        {kDarkMode, 1.5, false},
        {kDarkMode, std::nan(""), false},
        {kAlwaysImportWithParam, INFINITY, false},
        {kAlwaysImportWithParam, 1.0, true},
        {3, 0.5, false},
        {-1, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.value);
        const HiddenParams before = one.controller->hiddenParams();
        // A box out of step with its setting shows whether the next refresh looks again.
        VSTGUI::CControl* darkBox = EditorParts(*one.editor).hiddenControl(kDarkMode);
        // The box is set to the opposite of the stored dark-mode value before every call. Only a
        // taken value should make the next refresh bring the box back in line.
        darkBox->setValue(1.f - float(before.values[kDarkMode]));
        EXPECT_EQ(one.link->setHiddenParam(c.index, c.value), c.taken);
        const HiddenParams& after = one.controller->hiddenParams();
        // For example, the case {kViewSize, 2/3, true} changes only values[kViewSize], and every
        // refused case leaves all three values as they were before.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after.values[i], c.taken && i == c.index ? c.value : before.values[i]) << i;
        one.editor->onRefreshTimer();
        const bool raised = darkBox->getValue() == float(after.values[kDarkMode]);
        EXPECT_EQ(raised, c.taken);
    }
}

TEST_F(SettingsDefaultsTest, DefaultPatternIsSavedWhereItsFolderWasMissingAndLoadsInTheNextEngine)
{
    // The folder below the temp data home does not exist yet, so saving the default pattern has to
    // create it.
    const std::string file = data.path() + "/Veldrinax/Brakmor/Patterns/USER/userdefault.303";
    {
        Instance first(host);
        Pattern* p = first.engine().editPattern();
        p->setLength(5);
        p->setNote(0, 37);
        p->setNote(1, 0);
        p->setAccent(2, true);
        first.editor->setCurrentPatternAsDefault();
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    const auto stored = PatternFile::read(file);
    ASSERT_TRUE(stored);
    // The stored file keeps exactly the five steps set by setLength(5).
    EXPECT_EQ(stored->steps.size(), 5u);
    Instance next(host);
    // The next instance's engine loads the file at startup, with its length, its note and its
    // accent.
    EXPECT_EQ(next.engine().editPattern()->length, 5);
    EXPECT_EQ(next.engine().editPattern()->steps[0].note, 37);
    EXPECT_TRUE(next.engine().editPattern()->steps[2].accent);
}

} // namespace
