// The settings page's panels on the headless frame: the RANDOM ASSIGN boxes and their flag
// word, the read-only MIDI ASSIGN table, and the page's own drawing.
#include "CCheckBox.h"
#include "CTextLabel.h"
#include "ControlsFixture.h"
#include "MidiAssignContainer.h"
#include "RandomFlagContainer.h"
#include "SettingsView.h"
#include "SpinBox.h"

using namespace brakmor::test;

namespace {

class SettingsPanelsTest : public ControlsTest {
protected:
    RandomFlagContainer* randomPanel()
    {
        auto* p = add(new RandomFlagContainer(CRect(320, 244, 520, 644)));
        p->setCallback([this](int32_t flags) { sent = flags; });
        return p;
    }
    // Clicks box i of the panel.
    void clickBox(RandomFlagContainer* p, int i)
    {
        const CRect& r = p->box(i)->getViewSize();
        window->click(CPoint(320 + r.left + 8, 244 + r.top + 12));
    }
    int32_t sent = 0; // the last word reported
};

TEST_F(SettingsPanelsTest, RandomAssignKeepsTheWholeWordAndReportsEachChange)
{
    RandomFlagContainer* p = randomPanel();
    const char* titles[9] = {"NOTES", "SLIDES",     "ACCENTS",    "FINETUNE", "FINETIME",
                             "PAN",   "PARAMETERS", "DISTORTION", "DELAY"};
    for (int i = 0; i < RandomFlagContainer::kBoxes; ++i) {
        EXPECT_EQ(p->box(i)->getTitle(), titles[i]);
        EXPECT_EQ(p->box(i)->getViewSize(), CRect(2, 24 * i, 158, 24 * i + 24));
        EXPECT_EQ(p->box(i)->getCheckMarkColor(), CColor(0, 0, 255, 255));
    }

    struct Step {
        const char* what;
        int32_t shown; // setFlags before the click, or -1
        int box;       // box clicked, or -1
        int32_t reported;
    };
    const Step steps[] = {
        {"PARAMETERS added to 7", 7, 6, 71},
        {"NOTES taken away", -1, 0, 70},
        {"bits without a box survive", 1024, 0, 1025},
        {"the top bit is a bit like the others", int32_t(0x80000000u), 8, int32_t(0x80000100u)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        sent = -5;
        if (s.shown != -1) {
            p->setFlags(s.shown);
            EXPECT_EQ(sent, -5) << "showing reports nothing";
            for (int i = 0; i < RandomFlagContainer::kBoxes; ++i)
                EXPECT_EQ(p->box(i)->isChecked(), ((s.shown >> i) & 1) != 0) << i;
        }
        clickBox(p, s.box);
        EXPECT_EQ(sent, s.reported);
        EXPECT_EQ(p->getFlags(), s.reported);
    }
    // The boxes' tags are bit numbers, not parameters: no host gesture.
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SettingsPanelsTest, RandomAssignWithoutACallbackChangesNothing)
{
    auto* p = add(new RandomFlagContainer(CRect(320, 244, 520, 644)));
    sent = 3;
    p->setFlags(3);
    clickBox(p, 4);
    EXPECT_EQ(p->getFlags(), 3);
    EXPECT_EQ(sent, 3);
}

TEST_F(SettingsPanelsTest, MidiAssignShowsTheControllerMapAndIgnoresTheMouse)
{
    auto* table = add(new MidiAssignContainer(CRect(560, 264, 880, 584)));
    struct Row {
        int row;
        const char* text;
        int number;
        CRect label, box;
    };
    const Row rows[] = {
        {0, "VOLUME", 7, CRect(2, 0, 182, 24), CRect(100, 0, 148, 20)},
        {9, "WAVEFORM", 28, CRect(2, 180, 182, 204), CRect(100, 180, 148, 200)},
        {10, "DISTO ON/OFF", 29, CRect(164, 2, 344, 26), CRect(262, 2, 310, 22)},
        {13, "DELAY ON/OFF", 102, CRect(164, 62, 344, 86), CRect(262, 62, 310, 82)},
        {19, "DLY SYNC", 108, CRect(164, 182, 344, 206), CRect(262, 182, 310, 202)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(table->label(r.row)->getText(), r.text);
        EXPECT_EQ(table->label(r.row)->getHoriAlign(), kLeftText);
        EXPECT_EQ(table->label(r.row)->getViewSize(), r.label);
        EXPECT_EQ(table->numberBox(r.row)->getNumber(), r.number);
        EXPECT_EQ(table->numberBox(r.row)->getViewSize(), r.box);
        EXPECT_FALSE(table->numberBox(r.row)->isEnabled());
    }
    std::vector<int32_t> before;
    for (int i = 0; i < MidiAssignContainer::kRows; ++i)
        before.push_back(table->numberBox(i)->getNumber());
    // Both halves of every box: the arrows would count up and down if the box took the mouse.
    for (int i = 0; i < MidiAssignContainer::kRows; ++i) {
        CRect r = table->numberBox(i)->getViewSize();
        r.offset(560, 264);
        window->click(CPoint(r.left + 40, r.top + 3));
        window->click(CPoint(r.left + 40, r.bottom - 3));
    }
    for (int i = 0; i < MidiAssignContainer::kRows; ++i)
        EXPECT_EQ(table->numberBox(i)->getNumber(), before[size_t(i)]) << i;
    EXPECT_TRUE(takeLog().empty());
}

// Over a 910-pixel frame: the dark bar from x 8 to 902 and the lighter one from 388 to 522,
// both from y 38 to 46, over a panel of black at 92 % with rounded corners.
TEST_F(SettingsPanelsTest, SettingsViewDrawsItsPanelAndBars)
{
    frame->setBackgroundColor(CColor(255, 255, 255, 255));
    auto* page = add(new SettingsView(CRect(0, 0, 910, 610)));
    page->setBackgroundColor(CColor(255, 255, 255, 0));
    ASSERT_TRUE(window->writePNG(testOutputPath("settings_view.png")));

    auto grey = [&](int x, int y) { return int(window->getPixel(x, y).red); };
    // White under 92 % black: 255 x 0.08 = 20; each bar lies at 92 % over the panel.
    const int panel = grey(455, 300);
    EXPECT_NEAR(panel, 20, 2);
    const double darkBar = 52 * 0.92 + panel * 0.08;
    const double lightBar = 92 * 0.92 + panel * 0.08;
    EXPECT_NEAR(grey(8, 42), darkBar, 2);
    EXPECT_NEAR(grey(901, 42), darkBar, 2);
    EXPECT_NEAR(grey(7, 42), panel, 2) << "left of the dark bar";
    EXPECT_NEAR(grey(902, 42), panel, 2) << "right of the dark bar";
    EXPECT_NEAR(grey(388, 42), lightBar, 2);
    EXPECT_NEAR(grey(521, 42), lightBar, 2);
    EXPECT_NEAR(grey(387, 42), darkBar, 2);
    EXPECT_NEAR(grey(522, 42), darkBar, 2);
    EXPECT_NEAR(grey(455, 37), panel, 2);
    EXPECT_NEAR(grey(455, 46), panel, 2);
    EXPECT_GT(grey(0, 0), 200) << "the corner is rounded off";
    EXPECT_NEAR(grey(0, 300), panel, 2) << "the edge between corners is not";

    // A press on its bare panel is taken: nothing below it sees it.
    CPoint bare(455, 300);
    EXPECT_EQ(page->onMouseDown(bare, CButtonState(kLButton)), kMouseEventHandled);
}

} // namespace
