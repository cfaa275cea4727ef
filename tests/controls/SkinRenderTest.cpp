// The controls of this folder placed as the editor places them, drawn in both skins with the
// skin's bitmaps, written as PNGs to look at, and probed where a misplaced control would show.
#include "CTextLabel.h"
#include "ControlsFixture.h"
#include "Displays.h"
#include "HeadlessClock.h"
#include "Keyboard.h"
#include "MiniSlider.h"
#include "PatternSelector3.h"
#include "StepBoxes.h"

#include <string>
#include <utility>

using namespace VSTGUI;
using brakmor::test::blend;
using brakmor::test::colourText;
using brakmor::test::ControlsTest;
using brakmor::test::loadSkinBitmap;
using brakmor::test::testOutputPath;

namespace {

// name gives both the test-instance name and the PNG suffix; dark picks the skin's bitmaps and
// colours.
struct Skin {
    const char* name;
    bool dark;
};

// Lets gtest print a failing case by its skin name.
void PrintTo(const Skin& skin, std::ostream* os)
{
    *os << skin.name;
}

// Text grey for labels and frames; kRowGrey fills row labels and, in the dark skin, the note and
// octave boxes.
const CColor kLabelGrey(106, 108, 110, 255);
const CColor kRowGrey(146, 148, 151, 255);

// Each call makes a separate font; bold15 and selectorFont below have equal settings but are
// distinct objects.
CFontRef font(const char* name, double size, int32_t style = kNormalFace)
{
    return new CFontDesc(name, size, style); // lives as long as the test program, as the editor's do
}

class SkinRender : public ControlsTest, public testing::WithParamInterface<Skin> {
protected:
    // The base SetUp runs before the frame is used here; since setBackground hands the frame the
    // bitmap, the load's own reference is released right away.
    void SetUp() override
    {
        ControlsTest::SetUp();
        dark = GetParam().dark;
        CBitmap* background = loadSkinBitmap(dark ? "dm_background.png" : "background.png");
        frame->setBackground(background);
        background->forget();
    }

    // A view that only shows a bitmap, in place of the buttons of another folder.
    void addImage(const CRect& r, const char* name)
    {
        // Loaded, handed to the view, then forgotten, as in SetUp.
        CBitmap* b = loadSkinBitmap(name);
        auto* v = add(new CView(r));
        v->setBackground(b);
        b->forget();
    }
    CTextLabel* addLabel(const CRect& r, const char* text, CFontRef f, CColor colour)
    {
        auto* l = add(new CTextLabel(r, text));
        l->setTransparency(true);
        l->setBackColor(kTransparentCColor);
        l->setFont(f);
        l->setFontColor(colour);
        return l;
    }

    // Header and pattern block: name display, sync labels, pattern selector.
    void buildHeader()
    {
        // Statics, so each font is built once and shared by both skin instances.
        static CFontRef bold15 = font("Tahoma", 15, kBoldFace);
        static CFontRef tahoma12 = font("Tahoma", 12);
        static CFontRef selectorFont = font("Tahoma", 15, kBoldFace);
        auto* name = add(new TouchDisplay(CRect(112, 16, 296, 52), &owner));
        name->setFont(bold15);
        name->setFontColor(dark ? kBlackCColor : kLabelGrey);
        name->setText("Acid Line 7");
        const char* sync[] = {"HOST SYNC", "INTERNAL", "MIDI IN", "ARP"};
        for (int k = 0; k < 4; ++k) {
            auto* s = add(new SimpleDisplay(CRect(678, 6 + 14 * k, 742, 26 + 14 * k)));
            s->setFont(tahoma12);
            s->setText(sync[k]);
            s->setFontColor(k == 1 ? CColor(255, 170, 0, 255) : CColor(104, 106, 110, 255));
        }
        selector = add(new PatternSelector3(CRect(32, 112, 156, 204), &owner));
        selector->setFont(selectorFont);
        selector->setTextColor(dark ? kBlackCColor : kWhiteCColor);
        selector->setValue(4.f / 31.f); // pattern 5 requested, pattern 1 playing
        // How the selector is drawn depends on its blink phase, so the clock is stepped 20 ms at a
        // time until the blink is on, giving the same PNG on every run.
        while (!selector->isBlinkOn())
            HeadlessClock::advance(20);
        addLabel(CRect(44, 210, 140, 230), "PATTERNS", tahoma12, kLabelGrey); // black vanishes on the dark panel
    }

    // The step grid of a 12-step pattern shown on its first page, playing step 6.
    void buildStepGrid()
    {
        static CFontRef bold14 = font("Tahoma", 14, kBoldFace);
        static CFontRef impact12 = font("Impact", 12);
        static CFontRef bold12 = font("Tahoma", 12, kBoldFace);
        static CFontRef tahoma10 = font("Tahoma", 10);
        // 0 marks a rest; any other value n is note n - 1, e.g. 25 gives note 24 in octave 24 / 12
        // = 2. The last four entries belong to columns beyond the pattern's 12 steps, which are
        // blanked.
        const int notes[16] = {13, 16, 25, 0, 20, 38, 11, 0, 44, 27, 8, 60, 1, 1, 1, 1};
        const CColor rowColours[3] = {CColor(200, 51, 0, 255), CColor(57, 181, 74, 255), CColor(0, 170, 255, 255)};
        for (int i = 0; i < 16; ++i) {
            const double x = 45.0 * i;
            const bool exists = i < 12;
            const int note = notes[i];
            addImage(CRect(83 + x, 340, 103 + x, 360), exists && i % 3 == 0 ? "toggle_red.png" : "toggle.png");
            addImage(CRect(83 + x, 370, 103 + x, 390), exists && i % 4 == 1 ? "toggle_blue.png" : "toggle.png");
            auto* nb = add(new Notebox(CRect(71 + x, 401, 113 + x, 427), i));
            nb->setFont(bold14);
            nb->setBackColor(dark ? kRowGrey : kWhiteCColor);
            nb->setFrameColor(kLabelGrey);
            nb->setFontColor(dark ? kWhiteCColor : kLabelGrey);
            auto* ob = add(new OctaveBox(CRect(71 + x, 433, 113 + x, 459), i));
            ob->setFont(impact12);
            ob->setBackColor(dark ? kRowGrey : kWhiteCColor);
            ob->setFontColor(dark ? kWhiteCColor : kLabelGrey);
            // Columns 12 to 15 are disabled and blank, rests are dimmed, and only real notes set a
            // note and an octave.
            if (!exists) {
                nb->setDisabled(true);
                nb->setBlank(true);
                ob->setDisabled(true);
                ob->setBlank(true);
            } else if (note == 0) {
                nb->setDimmed(true);
                ob->setDimmed(true);
            } else {
                nb->setNote(note - 1);
                ob->setOctave((note - 1) / 12);
            }
            addImage(CRect(72 + x, 468, 112 + x, 508), exists && note != 0 ? "step_on.png" : "step_off.png");
        }
        CBitmap* marker = loadSkinBitmap("step_selecta.png");
        chaser = add(new LedChaser(CRect(71, 463, 791, 508), marker));
        marker->forget();
        chaser->setMouseEnabled(false);
        // Position 5 is the sixth column, which the first test probes at 71 + 225.
        chaser->setPosition(5);
        // Three rows of 16 sliders at y 516, 529 and 542, matching the FINE TUNE, FINE TIME and
        // PAN labels; for row 1, column 0 the value is (0 + 3) % 12 / 11 = 3/11.
        for (int row = 0; row < 3; ++row) {
            for (int i = 0; i < 16; ++i) {
                auto* s = add(
                    new MiniSlider(CRect(72 + 45.0 * i, 516 + 13 * row, 112 + 45.0 * i, 526 + 13 * row), &owner, i));
                s->setColor(rowColours[row]);
                s->setTrackColor(dark ? CColor(50, 50, 50, 255) : CColor(241, 241, 241, 255));
                s->setHandleColor(dark ? CColor(0, 0, 0, 255) : CColor(196, 196, 196, 255));
                s->setValue(i < 12 ? float((i * 5 + row * 3) % 12) / 11.f : 0.5f);
            }
        }
        const char* rows[] = {"ACCENT", "SLIDE", "NOTE", "OCTAVE", "ON/OFF", "FINE TUNE", "FINE TIME", "PAN"};
        const int tops[] = {340, 370, 404, 436, 477, 516, 529, 542};
        for (int k = 0; k < 8; ++k) {
            // The first five labels are 20 pixels high and the three slider rows 10.
            auto* l = add(new LeftLabel(CRect(0, tops[k], 66, tops[k] + (k < 5 ? 20 : 10)), rows[k]));
            l->setBackColor(kRowGrey);
            l->setFont(k < 5 ? bold12 : tahoma10);
            l->setFontColor(dark ? kBlackCColor : kWhiteCColor);
        }
    }

    void buildKeyboardPanel()
    {
        // Children are placed relative to this panel at y 330, so the keyboard's y 43 is frame y
        // 373, the base of the probes below.
        auto* panel = add(new CViewContainer(CRect(0, 330, 910, 610)));
        CBitmap* bg = loadSkinBitmap(dark ? "dm_piano_bg.png" : "piano_bg.png");
        panel->setBackground(bg);
        bg->forget();
        CBitmap* white = loadSkinBitmap("whitekey.png");
        CBitmap* black = loadSkinBitmap("blackkey.png");
        keyboard = new Keyboard(CRect(0, 43, 910, 253), &owner, &owner, white, black);
        white->forget();
        black->forget();
        panel->addView(keyboard);
        CBitmap* shadowImage = loadSkinBitmap("shadow_piano.png");
        auto* shadow = new Shadow(CRect(0, 43, 910, 55), shadowImage);
        shadowImage->forget();
        shadow->setTransparency(true);
        panel->addView(shadow);
        // 144 is the MIDI note-on status on channel 1; notes 48, 52, 55, 61 and 70 are shown
        // pressed.
        for (int note : {48, 52, 55, 61, 70})
            keyboard->setKeyState(144, note);
    }

    // E.g. ("step-grid", 200) in the dark skin gives step-grid-dark-200.png in the test output
    // folder.
    std::string pngName(const char* what, int zoomPercent = 100) const
    {
        std::string name = std::string(what) + "-" + GetParam().name;
        if (zoomPercent != 100)
            name += "-" + std::to_string(zoomPercent);
        return testOutputPath(name + ".png");
    }
    // Whether the colour is that of the box's background (text not counted).
    static bool near(CColor a, CColor b, int tolerance = 6)
    {
        return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
               std::abs(a.blue - b.blue) <= tolerance;
    }

    bool dark = false;
    PatternSelector3* selector = nullptr;
    LedChaser* chaser = nullptr;
    Keyboard* keyboard = nullptr;
};

TEST_P(SkinRender, StepGridAndPatternBlock)
{
    buildHeader();
    buildStepGrid();
    frame->idle();
    ASSERT_TRUE(window->writePNG(pngName("step-grid")));

    const CColor boxBack = dark ? kRowGrey : kWhiteCColor;
    // Note and octave boxes of column 2 filled with the box colour inside their outline.
    EXPECT_TRUE(near(window->getPixel(71 + 90 + 4, 401 + 4), boxBack));
    EXPECT_TRUE(near(window->getPixel(71 + 90 + 4, 433 + 21), boxBack));
    // The playing-step bar on column 5, and not on column 4.
    EXPECT_TRUE(near(window->getPixel(71 + 225 + 10, 464), CColor(0, 174, 240, 255)));
    EXPECT_FALSE(near(window->getPixel(71 + 180 + 10, 464), CColor(0, 174, 240, 255)));
    // Selector: tab A solid red, the others at half strength over the background beside them.
    EXPECT_TRUE(near(window->getPixel(32 + 5, 112 + 25), CColor(200, 51, 0, 255)));
    const CColor tabColours[3] = {CColor(255, 128, 0, 255), CColor(0, 170, 255, 255), CColor(57, 181, 74, 255)};
    // Tabs start 31 pixels apart from x 32; behind is read at a tab's left edge, the tab 4 pixels
    // in, and 128 out of 256 is half strength.
    for (int i = 1; i < 4; ++i) {
        const CColor behind = window->getPixel(32 + 31 * i, 117);
        const CColor tab = window->getPixel(32 + 31 * i + 4, 117);
        EXPECT_TRUE(near(tab, blend(behind, tabColours[i - 1], 128), 2)) << "tab " << i << " " << colourText(tab);
    }
    // Row labels: grey body, pointed end.
    EXPECT_TRUE(near(window->getPixel(3, 342), kRowGrey));
    // Sliders: the fine-time handle of column 0 at its value's place.
    const int handleLeft = int(34 * (3.f / 11.f) + 72);
    EXPECT_TRUE(near(window->getPixel(handleLeft + 3, 529 + 5), dark ? kBlackCColor : CColor(196, 196, 196, 255)));
    // Its frame: dark grey around a black handle, mid grey around any other.
    const CColor handleFrame = dark ? CColor(82, 82, 82, 255) : CColor(127, 127, 127, 255);
    // The left and right sides at y 534 (x and x + 5) and the top and bottom (y 530 and 537) must
    // be the frame colour exactly; the pixel at (x + 1, 531) is inside the frame.
    for (auto [x, y] :
         {std::pair{handleLeft, 534}, {handleLeft + 5, 534}, {handleLeft + 3, 530}, {handleLeft + 3, 537}})
        EXPECT_EQ(window->getPixel(x, y), handleFrame) << x << ", " << y;
    EXPECT_EQ(window->getPixel(handleLeft + 1, 531), dark ? kBlackCColor : CColor(196, 196, 196, 255));

    // The 200 % scene is only written out, not probed.
    frame->setZoom(2.0);
    frame->idle();
    ASSERT_TRUE(window->writePNG(pngName("step-grid", 200)));
}

TEST_P(SkinRender, KeyboardPanel)
{
    buildKeyboardPanel();
    frame->idle();
    ASSERT_TRUE(window->writePNG(pngName("keyboard")));
    // A pressed white key (48, white index 7) differs from its neighbour at the same height.
    const CColor pressed = window->getPixel(7 * 26 + 13, 373 + 190);
    const CColor up = window->getPixel(6 * 26 + 13, 373 + 190);
    EXPECT_NE(pressed, up);
    // The black keys lie over the white ones, between C and D.
    const CColor blackKey = window->getPixel(26, 373 + 60);
    EXPECT_LT(int(blackKey.red) + blackKey.green + blackKey.blue, int(up.red) + up.green + up.blue);
    frame->setZoom(1.5);
    frame->idle();
    ASSERT_TRUE(window->writePNG(pngName("keyboard", 150)));
}

// The instances are named by skin, e.g. BothSkins/SkinRender.KeyboardPanel/dark.
INSTANTIATE_TEST_SUITE_P(BothSkins, SkinRender, testing::Values(Skin{"light", false}, Skin{"dark", true}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
