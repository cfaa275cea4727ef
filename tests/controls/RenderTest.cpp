// The controls placed as the main view places them, over the skin's background, in both skins
// at 100 % and 200 %; each scene is written as a PNG to look at, and probed where a fault
// would show.
#include "Button.h"
#include "ButtonGroup.h"
#include "CTextLabel.h"
#include "ControlsFixture.h"
#include "DropDown.h"
#include "Knob.h"
#include "PushButton.h"
#include "SpinBox.h"
#include "Switch2.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace brakmor::test;

namespace {

// One rendered scene: which skin's bitmaps and colours to use, the zoom the frame is drawn at, and
// the name of the PNG written for it.
struct SceneCase {
    bool dark;
    double zoom;
    const char* file;
};

// Lets gtest print a failing case by its PNG name instead of as raw bytes.
void PrintTo(const SceneCase& c, std::ostream* os)
{
    *os << c.file;
}

// Each helper builds a control the same way and adds it through the fixture, so the test body only
// gives places, bitmaps, tags and values.
class Scene : public ControlsTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    // Shares one loaded bitmap among the views that show it, as the editor does.
    CBitmap* bitmap(const std::string& name)
    {
        // operator[] inserts a null pointer for an unseen name, so only the first request loads
        // the file; the sixteen step columns share one "toggle.png", for example.
        auto& slot = loaded[name];
        if (!slot)
            slot = loadSkinBitmap(name);
        return slot;
    }
    // The base teardown runs first, and only then does each cached bitmap get one forget, matching
    // the single load made for it in bitmap().
    void TearDown() override
    {
        ControlsTest::TearDown();
        for (auto& [name, b] : loaded)
            b->forget();
    }
    // The default is set before the value, so the value shown is the one given here, e.g. 0.8 for
    // the top-left knob.
    Knob* knob(const CRect& r, const char* strip, int32_t tag, float value)
    {
        auto* k = add(new Knob(r, &owner, tag, bitmap(strip)));
        k->setDefaultValue(0.5f);
        k->setValue(value);
        return k;
    }
    // Always a toggle, so a value of 1 draws the on bitmap and 0 the off bitmap.
    Button* button(const CRect& r, const char* off, const char* on, const char* pressed, int32_t tag, float value)
    {
        auto* b = add(new Button(r, &owner, tag));
        b->setOffBitmap(bitmap(off));
        b->setOnBitmap(bitmap(on));
        b->setPressedBitmap(bitmap(pressed));
        b->setToggle(true);
        b->setValue(value);
        return b;
    }
    // on may be null for momentary buttons such as the burger; then no on bitmap is set and only
    // off and pressed are used.
    PushButton* push(const CRect& r, const char* off, const char* on, const char* pressed, int32_t id, bool toggle)
    {
        auto* b = add(new PushButton(r, id));
        b->setOffBitmap(bitmap(off));
        if (on)
            b->setOnBitmap(bitmap(on));
        b->setPressedBitmap(bitmap(pressed));
        b->setToggle(toggle);
        return b;
    }
    // Transparent back colour and transparency together let the skin's background show around the
    // text.
    void label(const CRect& r, const char* text, CFontDesc* font, CColor colour)
    {
        auto* l = add(new CTextLabel(r, text));
        l->setFont(font);
        l->setFontColor(colour);
        l->setBackColor(kTransparentCColor);
        l->setTransparency(true);
    }

    // Keyed by file name; filled by bitmap() and released in TearDown.
    std::map<std::string, CBitmap*> loaded;
};

// Compares red, green and blue only, so alpha is ignored; e.g. (100,100,100) and (102,99,100)
// match with a tolerance of 2. The channels are promoted to int before subtracting, so a negative
// difference is measured correctly.
bool near(CColor a, CColor b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

TEST_P(Scene, MainViewControlsRender)
{
    const SceneCase& c = GetParam();
    // Used as the font colour of both spin boxes.
    const CColor labelGrey(106, 108, 110, 255);
    // The editor's fonts are statics that outlive every view.
    static CFontDesc tahoma12("Tahoma", 12);
    static CFontDesc impact14("Impact", 14);

    // The plain colour lies under the background bitmap wherever the bitmap does not cover it.
    frame->setBackgroundColor(c.dark ? CColor(29, 29, 27, 255) : CColor(227, 227, 227, 255));
    frame->setBackground(bitmap(c.dark ? "dm_background.png" : "background.png"));

    knob(CRect(20, 15, 84, 79), c.dark ? "dm_knob_white.png" : "knob_black.png", 0, 0.8f);
    // Five 40-pixel buttons at a 45-pixel pitch from x 384; the last one, i = 4, spans 564 to 604.
    const char* transport[] = {"backward", "play", "stop", "rec", "forward"};
    for (int i = 0; i < 5; ++i) {
        std::string off = std::string(transport[i]) + "_off.png";
        std::string on = std::string(transport[i]) + "_on.png";
        CRect r(384 + 45 * i, 14, 424 + 45 * i, 54);
        // Record (i == 3) is a parameter Button with tag 28, and the others are PushButtons; only
        // play (i == 1) is a toggle, and it is shown on.
        if (i == 3)
            button(r, off.c_str(), on.c_str(), on.c_str(), 28, 0.f);
        else
            push(r, off.c_str(), on.c_str(), on.c_str(), 0, i == 1)->setValue(i == 1 ? 1.f : 0.f);
    }
    // A value of 1/3 on this four-position switch selects the second position, which matches the
    // orange "INTERNAL" label below it.
    auto* sync = add(new Switch2(CRect(653, 8, 673, 68), &owner));
    sync->setValue(1.f / 3.f);
    const char* syncNames[] = {"HOST SYNC", "INTERNAL", "MIDI IN", "ARP"};
    for (int i = 0; i < 4; ++i)
        label(CRect(678, 6 + 14 * i, 742, 26 + 14 * i), syncNames[i], &tahoma12,
              i == 1 ? CColor(255, 170, 0, 255) : CColor(104, 106, 110, 255));
    // Range 40 to 300, so the normalised value 80/260 shows 40 + 80 = 120.
    auto* tempo = add(new SpinBox(CRect(766, 30, 818, 54), &owner, 27, 0));
    tempo->setMaxNumber(300);
    tempo->setMinNumber(40);
    tempo->setDefaultNumber(120);
    tempo->setValue(80.f / 260.f);
    tempo->setBackColor(c.dark ? kBlackCColor : kWhiteCColor);
    tempo->setFontColor(labelGrey);
    tempo->setFont(&impact14);
    push(CRect(860, 8, 900, 48), "burger_off.png", nullptr, "burger_pressed.png", 0, false);

    button(CRect(320, 114, 340, 134), "toggle.png", "toggle_red.png", "toggle_red_pressed.png", 22, 1.f);
    auto* disto = add(new DropDown(CRect(346, 114, 456, 134), &owner, 23));
    for (const char* e : {"Overdrive", "Clip Inferno", "Hot Valve", "Ultracrunch", "Bit Reducer"})
        disto->addEntry(e);
    disto->setBackColor(CColor(200, 51, 0, 255));
    // An alpha of zero makes the frame colour invisible over the red body.
    disto->setFrameColor(CColor(255, 255, 255, 0));
    disto->setFontColor(kWhiteCColor);
    disto->setArrowColor(kWhiteCColor);
    disto->setValue(0.5f);
    knob(CRect(328, 141, 392, 205), c.dark ? "dm_knob_red.png" : "knob_red.png", 24, 0.3f);
    knob(CRect(411, 141, 475, 205), c.dark ? "dm_knob_red.png" : "knob_red.png", 25, 0.7f);

    // Three delay toggles with tags 15 to 17; only the middle one is off.
    const int delayX[] = {561, 657, 791};
    for (int i = 0; i < 3; ++i)
        button(CRect(delayX[i], 114, delayX[i] + 20, 134), "toggle.png", "toggle_green.png", "toggle_green_pressed.png",
               15 + i, i == 1 ? 0.f : 1.f);
    const float delays[] = {0.4f, 0.5f, 0.3f, 0.5f};
    for (int i = 0; i < 4; ++i)
        knob(CRect(552 + 86 * i, 141, 616 + 86 * i, 205), c.dark ? "dm_knob_green.png" : "knob_green.png", 18 + i,
             delays[i]);

    push(CRect(4, 218, 132, 346), "logo_veldrinax.png", nullptr, "logo_veldrinax.png", 0, false);
    // Eight knobs with tags 1 to 8 at an 83-pixel pitch; the last, k = 7, spans 715 to 779.
    const float sound[] = {0.5f, 0.25f, 1.f, 0.5f, 0.5f, 1.f, 0.5f, 0.f};
    for (int k = 0; k < 8; ++k)
        knob(CRect(134 + 83 * k, 244, 198 + 83 * k, 308), c.dark ? "dm_knob_blue.png" : "knob_blue.png", 1 + k,
             sound[k]);
    button(CRect(810, 246, 890, 296), "wave_sawtooth.png", "wave_square.png", "wave_pressed.png", 9, 1.f);

    // Sixteen step columns at a 45-pixel pitch; every fourth (3, 7, 11, 15) is a rest, shown with
    // dimmed accent and slide and its step off.
    for (int i = 0; i < 16; ++i) {
        bool rest = i % 4 == 3;
        auto* accent = push(CRect(83 + 45 * i, 340, 103 + 45 * i, 360), "toggle.png", "toggle_red.png",
                            "toggle_red_pressed.png", i, true);
        // On for columns 0, 3, 6, 9, 12 and 15, so column 3 is both on and dimmed, which the last
        // probe compares with column 0.
        accent->setValue(i % 3 == 0 ? 1.f : 0.f);
        accent->setDimmed(rest);
        auto* slide = push(CRect(83 + 45 * i, 370, 103 + 45 * i, 390), "toggle.png", "toggle_blue.png",
                           "toggle_blue_pressed.png", i, true);
        // On for columns 1, 6 and 11.
        slide->setValue(i % 5 == 1 ? 1.f : 0.f);
        slide->setDimmed(rest);
        push(CRect(72 + 45 * i, 468, 112 + 45 * i, 508), "step_off.png", "step_on.png", "step_pressed.png", i, true)
            ->setValue(rest ? 0.f : 1.f);
    }

    // The four page buttons share this group, which lives until the end of the test body; page 2
    // (k == 1) is the one shown on.
    auto group = std::make_unique<ButtonGroup>();
    for (int k = 0; k < 4; ++k) {
        auto* page = push(CRect(30 + 24 * k, 565, 50 + 24 * k, 585), "toggle.png", "toggle_blue.png",
                          "toggle_blue_pressed.png", k, true);
        page->setGroup(group.get());
        if (k == 1)
            page->setValue(1.f);
    }
    push(CRect(137, 565, 157, 585), "toggle.png", "toggle_yellow.png", "toggle_yellow.png", 0, true)->setValue(1.f);
    // Range 1 to 64, so 15/63 shows 1 + 15 = 16.
    auto* steps = add(new SpinBox(CRect(183, 564, 221, 586), &owner, 10, 0));
    steps->setMaxNumber(64);
    steps->setMinNumber(1);
    steps->setValue(15.f / 63.f);
    steps->setBackColor(c.dark ? kBlackCColor : kWhiteCColor);
    steps->setFontColor(labelGrey);
    steps->setFont(&tahoma12);
    for (int x : {298, 353, 810})
        push(CRect(x, 565, x + 20, 585), "toggle.png", nullptr, "toggle_yellow_pressed.png", 0, false);
    push(CRect(866, 565, 886, 585), "toggle.png", nullptr, "toggle_red.png", 0, false);
    push(CRect(596, 565, 616, 585), "step_left_off.png", nullptr, "step_left_on.png", 0, false);
    push(CRect(627, 565, 647, 585), "step_right_off.png", nullptr, "step_right_on.png", 0, false);
    push(CRect(704, 565, 724, 585), "toggle_minus_off.png", nullptr, "toggle_minus_on.png", 0, false);
    push(CRect(735, 565, 755, 585), "toggle_plus_off.png", nullptr, "toggle_plus_on.png", 0, false);

    // The Pattern Sync list, last and so on top, shown open with the pointer over "1 beat".
    auto* patternSync = add(new DropDown(CRect(174, 148, 248, 168), &owner, 11));
    for (const char* e : {"Free", "1 step", "1 beat", "1 BAR", "AUTO"})
        patternSync->addEntry(e);
    patternSync->setFont(&tahoma12);
    patternSync->setArrowColor(CColor(127, 127, 127, 255));
    patternSync->setBackColor(kWhiteCColor);
    // Grey text on the open list's grey rows is unreadable over the dark skin: black there.
    patternSync->setFontColor(c.dark ? kBlackCColor : labelGrey);
    patternSync->setListAlpha(32);
    patternSync->setValue(0.5f);

    // The zoom is set before the mouse events, so their logical points are scaled with it: at 200
    // % the click at (200, 158) lands on (400, 316), inside the list's box (y 148 to 168).
    frame->setZoom(c.zoom);
    window->click(CPoint(200 * c.zoom, 158 * c.zoom));
    window->mouseMoved(CPoint(200 * c.zoom, 208 * c.zoom));
    // ASSERT stops here, since the PNG and every probe below assume the list is open.
    ASSERT_TRUE(patternSync->isOpen());
    // The returned log is not checked.
    takeLog();

    std::string path = testOutputPath(c.file);
    // The path is streamed into the failure message so a failed write names the file.
    ASSERT_TRUE(window->writePNG(path)) << path;
    // 910 logical pixels make 1820 at 200 %.
    EXPECT_EQ(window->getWidth(), int(910 * c.zoom));

    // Scales logical coordinates by the zoom and truncates, so a half-pixel like 125.5 lands on
    // pixel 125 at 100 % and 251 at 200 %.
    auto at = [&](double x, double y) { return window->getPixel(int(x * c.zoom), int(y * c.zoom)); };
    // The tempo box's fill and the distortion list's red body.
    EXPECT_EQ(at(771, 50), c.dark ? kBlackCColor : kWhiteCColor);
    EXPECT_EQ(at(450, 120), CColor(200, 51, 0, 255));
    // The selected quarter of the sync switch is solid, the others are the translucent track:
    // its grey at a quarter strength over the panel beside the switch.
    EXPECT_EQ(at(663, 30), CColor(127, 127, 127, 255));
    EXPECT_NE(at(663, 60), CColor(127, 127, 127, 255));
    EXPECT_TRUE(near(at(663, 60), blend(at(650, 60), CColor(127, 127, 127, 255), 64), 2))
        << colourText(at(663, 60)) << " over " << colourText(at(650, 60));
    // The distortion list's arrow: a white triangle pointing down at the box's right end,
    // the red body around it.
    const CColor distoRed(200, 51, 0, 255);
    EXPECT_EQ(at(447, 127), kWhiteCColor);
    EXPECT_EQ(at(444, 125.5), kWhiteCColor);
    // Above, below and left of the arrow, and just inside the box's right edge (456), the body
    // stays red.
    EXPECT_EQ(at(447, 122), distoRed);
    EXPECT_EQ(at(447, 133), distoRed);
    EXPECT_EQ(at(439, 126), distoRed);
    EXPECT_EQ(at(455.5 - 1, 126), distoRed);
    // Mirrored about x = 447, 12 wide along its top edge at y = 125.
    const int axis = int(447 * c.zoom);
    for (int y = int(123 * c.zoom); y < int(131 * c.zoom); ++y)
        for (int k = 0; k < int(7 * c.zoom); ++k)
            EXPECT_TRUE(near(window->getPixel(axis - 1 - k, y), window->getPixel(axis + k, y), 8))
                << "arrow row " << y << " at " << k << " from its middle";
    // Counts near-white pixels on row 125 across the arrow's end of the box: 9 to 12 are expected
    // at 100 % and 18 to 24 at 200 %.
    int topWhite = 0;
    for (int x = int(438 * c.zoom); x < int(456 * c.zoom); ++x)
        topWhite += near(window->getPixel(x, int(125 * c.zoom)), kWhiteCColor, 24);
    EXPECT_GE(topWhite, int(9 * c.zoom));
    EXPECT_LE(topWhite, int(12 * c.zoom));
    // Its text sits left, 4 pixels in from the box's edge: nothing left of that, white right after.
    int textLeft = -1;
    // Scans logical pixels 347 to 365, sampling each pixel's centre through +0.5, and keeps the
    // first column with any green above 150: white text has 255 and the red body 51.
    for (int x = 346 + 1; x < 346 + 20 && textLeft < 0; ++x)
        for (int y = 114 + 4; y < 134 - 3 && textLeft < 0; ++y)
            if (at(x + 0.5, y + 0.5).green > 150)
                textLeft = x;
    EXPECT_GE(textLeft, 346 + 4);
    EXPECT_LE(textLeft, 346 + 6);
    // A dimmed rest-step accent shows half its colour over the background.
    CColor onAccent = at(93, 350);
    CColor dimAccent = at(93 + 45 * 3, 350);
    EXPECT_GT(int(onAccent.red) - int(onAccent.green), int(dimAccent.red) - int(dimAccent.green));
}

// Four cases, named Light100, Light200, Dark100 and Dark200 by the generator below, each writing
// its own PNG.
INSTANTIATE_TEST_SUITE_P(
    Skins, Scene,
    ::testing::Values(SceneCase{false, 1.0, "controls-light-100.png"}, SceneCase{false, 2.0, "controls-light-200.png"},
                      SceneCase{true, 1.0, "controls-dark-100.png"}, SceneCase{true, 2.0, "controls-dark-200.png"}),
    [](const ::testing::TestParamInfo<SceneCase>& p) {
        return std::string(p.param.dark ? "Dark" : "Light") + std::to_string(int(p.param.zoom * 100));
    });

} // namespace
