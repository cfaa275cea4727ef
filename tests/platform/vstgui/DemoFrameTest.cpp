// A frame put together like the editor's main view, from the embedded skin: rendered to PNG at
// 100 % and 200 % (and in the dark skin with the keyboard panel), checked by pixel probes and
// kept in test-output/vstgui for a person to look at.
#include "CBitmap.h"
#include "CDrawContext.h"
#include "CTextLabel.h"
#include "HeadlessFixture.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;
using brakmor::test::HeadlessTest;

namespace {

// A skin bitmap with its 1.5x and 2x variants, as the editor loads them.
CBitmap* loadSkin(const std::string& name)
{
    // The base image comes back with a reference the caller owns and must forget. For a name like
    // knob_red.png the loop tries knob_red_1.5x.png and knob_red_2x.png. A variant that does not
    // load gives no platform bitmap and is skipped.
    auto* bitmap = new CBitmap(CResourceDescription(name));
    size_t dot = name.rfind('.');
    for (const char* suffix : {"_1.5x", "_2x"}) {
        CBitmap v{CResourceDescription(name.substr(0, dot) + suffix + name.substr(dot))};
        if (auto image = v.getPlatformBitmap()) {
            // The scale factor is the variant's pixel width over the base width: a 128-px-wide 2x
            // file over a 64-px base gives 2. The variant is then added to the base bitmap as
            // another representation.
            image->setScaleFactor(image->getSize().x / bitmap->getWidth());
            bitmap->addBitmap(image);
        }
    }
    return bitmap;
}

// One frame of a strip, or a whole image.
class Picture : public CView {
public:
    // Takes over the reference from loadSkin and releases it in the destructor. frame selects a
    // frame of a vertical strip, each one view height tall. A 64-px-high view at frame 55 draws
    // from y = 3520 in the image; 0 draws the top, or the whole image.
    Picture(const CRect& r, const std::string& name, int frame = 0) : CView(r), bitmap(loadSkin(name)), index(frame) {}
    ~Picture() override { bitmap->forget(); }
    void draw(CDrawContext* c) override
    {
        c->drawBitmap(bitmap, getViewSize(), CPoint(0, getHeight() * index), 1.f);
        setDirty(false);
    }
    CBitmap* bitmap;
    int index;
};

// A note box: rounded white box with a grey frame and centred text.
class Box : public CView {
public:
    Box(const CRect& r, const char* t, CFontRef f, CColor back, CColor text)
        : CView(r), label(t), font(f), backColour(back), textColour(text)
    {
    }
    void draw(CDrawContext* c) override
    {
        CGraphicsPath* path = c->createGraphicsPath();
        // Inset by one pixel so the 1-px stroke, centred on the path, stays inside the view
        // instead of being clipped at its edges.
        path->addRoundRect(CRect(getViewSize()).inset(1, 1), 2);
        c->setDrawMode(kAntiAliasing);
        c->setFillColor(backColour);
        c->setFrameColor(CColor(106, 108, 110));
        c->setLineWidth(1);
        // Filled first and stroked second, so the grey frame lies over the fill's edge.
        c->drawGraphicsPath(path, CDrawContext::kPathFilled);
        c->drawGraphicsPath(path, CDrawContext::kPathStroked);
        // The path from createGraphicsPath is held only here and is released once both passes have
        // used it.
        path->forget();
        c->setFont(font);
        c->setFontColor(textColour);
        c->drawString(label.c_str(), getViewSize(), kCenterText, true);
    }
    std::string label;
    CFontRef font;
    CColor backColour, textColour;
};

// A list box with its arrow, as a drop-down draws itself closed.
class ListBox : public CView {
public:
    ListBox(const CRect& r, const char* t, CColor back, CColor text)
        : CView(r), label(t), backColour(back), textColour(text)
    {
    }
    void draw(CDrawContext* c) override
    {
        const CRect& v = getViewSize();
        c->setDrawMode(kAntiAliasing);
        CGraphicsPath* path = c->createGraphicsPath();
        path->addRoundRect(v, 3);
        c->setFillColor(backColour);
        c->drawGraphicsPath(path, CDrawContext::kPathFilled);
        path->forget();
        c->setFont(kNormalFontBig);
        c->setFontColor(textColour);
        // The text starts 4 px in from the left edge.
        c->drawString(label.c_str(), CRect(v).offset(4, 0), kLeftText, true);
        double L = v.left, T = v.top, w = v.getWidth(), h = v.getHeight();
        c->setFillColor(textColour);
        // A filled downward triangle 12 px wide and 6 px tall, 3 px from the right edge and a
        // little above the middle. For the 110 x 20 box at (346, 114) the points are (441, 121),
        // (447, 127) and (453, 121).
        c->drawPolygon({CPoint(L + w - 15, T + h / 2 + 1 - 4), CPoint(L + w - 9, T + h - 3 - 4),
                        CPoint(L + w - 3, T + h / 2 + 1 - 4)},
                       kDrawFilled);
    }
    std::string label;
    CColor backColour, textColour;
};

// Builds a text label with a transparent background so the skin image behind it shows through. The
// caller adds it to a container.
CTextLabel* label(const CRect& r, const char* text, CFontRef font, CColor colour)
{
    auto* l = new CTextLabel(r, text);
    l->setTransparency(true);
    l->setFont(font);
    l->setFontColor(colour);
    return l;
}

class DemoFrame : public HeadlessTest {
protected:
    // Adds the editor layout to the fixture's frame. It is a 910 x 610 container with the skin
    // background and each control image at its editor position, plus the keyboard panel in the
    // dark skin. Positions are in 100 % frame pixels; the tests zoom the frame afterwards.
    void build(bool dark)
    {
        // Static, so the font pointers kept by the boxes and labels stay valid however long the
        // views live, across tests as well.
        static CFontDesc tahoma12("Tahoma", 12);
        static CFontDesc tahoma12b("Tahoma", 12, kBoldFace);
        static CFontDesc tahoma14b("Tahoma", 14, kBoldFace);
        static CFontDesc tahoma15b("Tahoma", 15, kBoldFace);
        static CFontDesc impact12("Impact", 12);
        static CFontDesc impact14("Impact", 14);
        const CColor grey(106, 108, 110);
        const CColor boxBack = dark ? CColor(146, 148, 151) : kWhiteCColor;
        const CColor boxText = dark ? kWhiteCColor : grey;
        // Prefix that picks the dark variant for the images that have one; the other images are
        // shared by both skins.
        const std::string dm = dark ? "dm_" : "";

        // The light colour is the one the first test expects at (5, 300), and the dark one is what
        // the dark test expects there.
        frame->setBackgroundColor(dark ? CColor(29, 29, 27) : CColor(227, 227, 227));
        auto* main = new CViewContainer(CRect(0, 0, 910, 610));
        CBitmap* background = loadSkin(dm + "background.png");
        main->setBackground(background);
        // The container keeps its own reference to its background, so the one from loadSkin is
        // released at once.
        background->forget();
        frame->addView(main);

        // Strip frame 55 sets the volume knob's pointer; the test probes this knob's centre at
        // (52, 47).
        main->addView(new Picture(CRect(20, 15, 84, 79), dark ? "dm_knob_white.png" : "knob_black.png", 55));
        main->addView(label(CRect(28, 75, 74, 95), "VOLUME", &tahoma12, grey));
        main->addView(label(CRect(112, 16, 296, 52), "Acid Line 303", &tahoma15b, dark ? kBlackCColor : grey));
        const char* transport[] = {"backward_off.png", "play_on.png", "stop_off.png", "rec_off.png", "forward_off.png"};
        // Five 40-px transport buttons on a 45-px pitch, at x = 384, 429, 474, 519 and 564.
        for (int i = 0; i < 5; ++i)
            main->addView(new Picture(CRect(384 + 45 * i, 14, 424 + 45 * i, 54), transport[i]));
        main->addView(new Box(CRect(766, 30, 818, 54), "120", &impact14, dark ? kBlackCColor : kWhiteCColor, grey));
        main->addView(label(CRect(766, 10, 816, 29), "TEMPO", &tahoma12, grey));
        main->addView(new Picture(CRect(860, 8, 900, 48), "burger_off.png"));
        main->addView(new Picture(CRect(86, 46, 276, 116), "brakmor.png"));
        main->addView(label(CRect(320, 82, 398, 102), "DISTORTION", &tahoma12b, kWhiteCColor));
        main->addView(new Picture(CRect(320, 114, 340, 134), "toggle_red.png"));
        main->addView(new ListBox(CRect(346, 114, 456, 134), "Clip Inferno", CColor(200, 51, 0), kWhiteCColor));
        main->addView(new Picture(CRect(328, 141, 392, 205), dm + "knob_red.png", 40));
        main->addView(new Picture(CRect(411, 141, 475, 205), dm + "knob_red.png", 0));
        main->addView(label(CRect(550, 82, 590, 102), "DELAY", &tahoma12b, kWhiteCColor));
        // Four delay knobs 86 px apart, at x = 552, 638, 724 and 810, showing frames 0, 23, 46 and
        // 69.
        for (int i = 0; i < 4; ++i)
            main->addView(new Picture(CRect(552 + 86 * i, 141, 616 + 86 * i, 205), dm + "knob_green.png", 23 * i));
        main->addView(new Picture(CRect(561, 114, 581, 134), "toggle_green.png"));
        main->addView(new Picture(CRect(657, 114, 677, 134), "toggle.png"));
        main->addView(new Picture(CRect(4, 218, 132, 346), "logo_veldrinax.png"));
        const char* sound[] = {"TUNE", "CUT OFF", "RES", "M ENV", "DECAY", "ACCENT", "GATE", "GROOVE"};
        // Eight sound knobs 83 px apart, each with its label 10 px further right and 56 px lower.
        // The frame is 10 k capped at 69, so the last knob (k = 7, giving 70) shows 69, the frame
        // the sheet test draws as a strip's last.
        for (int k = 0; k < 8; ++k) {
            main->addView(
                new Picture(CRect(134 + 83 * k, 244, 198 + 83 * k, 308), dm + "knob_blue.png", std::min(10 * k, 69)));
            main->addView(label(CRect(144 + 83 * k, 300, 190 + 83 * k, 320), sound[k], &tahoma12, grey));
        }
        main->addView(new Picture(CRect(810, 246, 890, 296), "wave_sawtooth.png"));
        const char* notes[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-",
                               "G#", "A-", "A#", "B-", "C-", "D-", "E-", "F-"};
        const char* octaves[] = {"-2", "-1", "0", "+1", "+2"};
        // Sixteen step columns on a 45-px pitch. The top toggle row is red where i is a multiple
        // of 3 (0, 3, … 15), and the second row is blue where i is a multiple of 4 (0, 4, 8, 12).
        // The step button is off where i % 5 == 4 (4, 9, 14), and the octave boxes repeat every
        // five columns.
        for (int i = 0; i < 16; ++i) {
            main->addView(
                new Picture(CRect(83 + 45 * i, 340, 103 + 45 * i, 360), i % 3 ? "toggle.png" : "toggle_red.png"));
            main->addView(
                new Picture(CRect(83 + 45 * i, 370, 103 + 45 * i, 390), i % 4 ? "toggle.png" : "toggle_blue.png"));
            main->addView(new Box(CRect(71 + 45 * i, 401, 113 + 45 * i, 427), notes[i], &tahoma14b, boxBack, boxText));
            main->addView(
                new Box(CRect(71 + 45 * i, 433, 113 + 45 * i, 459), octaves[i % 5], &impact12, boxBack, boxText));
            main->addView(
                new Picture(CRect(72 + 45 * i, 468, 112 + 45 * i, 508), i % 5 == 4 ? "step_off.png" : "step_on.png"));
        }
        // Added after the step row so it draws over column 3's step button, 5 px lower than it.
        main->addView(new Picture(CRect(72 + 45 * 3, 473, 112 + 45 * 3, 513), "step_selecta.png"));
        main->addView(new Picture(CRect(704, 565, 724, 585), "toggle_minus_off.png"));
        main->addView(new Picture(CRect(735, 565, 755, 585), "toggle_plus_on.png"));
        main->addView(new Picture(CRect(596, 565, 616, 585), "step_left_off.png"));
        main->addView(new Picture(CRect(627, 565, 647, 585), "step_right_on.png"));
        main->addView(label(CRect(42, 586, 122, 606), "STEPS 1 - 16", &tahoma12, grey));
        main->addView(label(CRect(180, 586, 560, 606), "Arial 14 through Liberation Sans", kNormalFontBig, grey));

        // The keyboard panel covers main from y = 330 to its bottom and is added last, so it draws
        // over the step rows there.
        if (dark) {
            auto* piano = new CViewContainer(CRect(0, 330, 910, 610));
            CBitmap* pianoBack = loadSkin("dm_piano_bg.png");
            piano->setBackground(pianoBack);
            pianoBack->forget();
            // 35 white keys of 26 px fill the 910-px width exactly. Key 9 shows frame 1, the
            // second of the strip's two frames.
            for (int i = 0; i < 35; ++i)
                piano->addView(new Picture(CRect(26 * i, 43, 26 * i + 26, 253), "whitekey.png", i == 9 ? 1 : 0));
            // No black key follows positions 2 and 6 of each seven, which leaves the gaps of a
            // piano octave. Each 18-px key is centred on the boundary after white key j: for j = 0
            // it spans x = 17 to 35. Key 14 shows frame 1.
            for (int j = 0; j < 34; ++j) {
                if (j % 7 == 2 || j % 7 == 6)
                    continue;
                int x = (j + 1) * 26 - 9;
                piano->addView(new Picture(CRect(x, 43, x + 18, 175), "blackkey.png", j == 14 ? 1 : 0));
            }
            // Added after the keys so the shadow strip lies across their top edge.
            piano->addView(new Picture(CRect(0, 43, 910, 55), "shadow_piano.png"));
            main->addView(piano);
        }
    }
};

TEST_F(DemoFrame, RendersTheSkinAtOneHundredAndTwoHundredPercent)
{
    build(false);
    // A failed write stops the test before the pixel probes run.
    ASSERT_TRUE(window->writePNG(brakmor::test::testOutputPath("demo_100.png")));
    // The frame background shows where nothing else lies, the knob strip's frame is cut
    // exactly, and text lands inside its label.
    CColor plain = window->getPixel(5, 300);
    EXPECT_EQ(plain, CColor(227, 227, 227));
    EXPECT_EQ(window->getPixel(20 + 32, 15 + 32), CColor(44, 44, 44)) << "volume knob body";
    CColor atStep = window->getPixel(72 + 20, 468 + 20);
    // Centre of the first step button, column 0, which uses step_on.png.
    EXPECT_EQ(atStep, CColor(255, 170, 0)) << "step button on";

    // At zoom 2 the window doubles to 1820 px wide. Each probe below is a point from above at
    // twice its coordinates: (10, 600) is (5, 300), and (104, 94) is the knob's (52, 47).
    frame->setZoom(2);
    ASSERT_TRUE(window->writePNG(brakmor::test::testOutputPath("demo_200.png")));
    EXPECT_EQ(window->getWidth(), 1820);
    EXPECT_EQ(window->getPixel(10, 600), CColor(227, 227, 227));
    EXPECT_EQ(window->getPixel(2 * 52, 2 * 47), CColor(44, 44, 44));
    EXPECT_EQ(window->getPixel(2 * 92, 2 * 488), CColor(255, 170, 0));
}

TEST_F(DemoFrame, RendersTheDarkSkinWithTheKeyboardPanel)
{
    build(true);
    ASSERT_TRUE(window->writePNG(brakmor::test::testOutputPath("demo_dark_100.png")));
    // y = 300 lies above the keyboard panel, which starts at 330.
    EXPECT_EQ(window->getPixel(5, 300), CColor(29, 29, 27));
    // Written at 150 % with no probes, only for a person to compare.
    frame->setZoom(1.5);
    ASSERT_TRUE(window->writePNG(brakmor::test::testOutputPath("demo_dark_150.png")));
}

} // namespace

namespace {

// Every small bitmap of the skin (strips: their first and last frame) on one sheet at 200 %.
TEST_F(DemoFrame, WritesASheetOfTheSmallSkinBitmaps)
{
    // The grey shows wherever the small images leave gaps or transparency.
    frame->setBackgroundColor(CColor(160, 160, 160));
    static const char* names[] = {"toggle.png",
                                  "toggle_red.png",
                                  "toggle_red_pressed.png",
                                  "toggle_blue.png",
                                  "toggle_blue_pressed.png",
                                  "toggle_green.png",
                                  "toggle_green_pressed.png",
                                  "toggle_yellow.png",
                                  "toggle_yellow_pressed.png",
                                  "toggle_minus_off.png",
                                  "toggle_minus_on.png",
                                  "toggle_plus_off.png",
                                  "toggle_plus_on.png",
                                  "step_left_off.png",
                                  "step_left_on.png",
                                  "step_right_off.png",
                                  "step_right_on.png",
                                  "toggle_mini_off.png",
                                  "toggle_mini_on.png",
                                  "quit.png",
                                  "quit_pressed.png",
                                  "help.png",
                                  "help_pressed.png",
                                  "checkmark.png",
                                  "midi-icon.png",
                                  "LOGO.QV.41x41.orange.png",
                                  "backward_off.png",
                                  "backward_on.png",
                                  "forward_off.png",
                                  "forward_on.png",
                                  "play_off.png",
                                  "play_on.png",
                                  "stop_off.png",
                                  "stop_on.png",
                                  "rec_off.png",
                                  "rec_on.png",
                                  "burger_off.png",
                                  "burger_pressed.png",
                                  "step_off.png",
                                  "step_on.png",
                                  "step_pressed.png",
                                  "step_selecta.png",
                                  "switch.png",
                                  "wave_sawtooth.png",
                                  "wave_square.png",
                                  "wave_pressed.png",
                                  "nkslogo.png",
                                  "brakmor.png",
                                  "logo_veldrinax.png"};
    // Flow layout with 10-px gaps. Images go left to right and wrap to a new row when one would
    // pass x = 900, and each row is as tall as its tallest image. An image 64 px wide at x = 850
    // would end at 914, so it starts the next row at x = 10.
    double x = 10, y = 10, rowHeight = 0;
    for (const char* name : names) {
        // Loaded only to measure it; the Picture below loads the image again through loadSkin.
        CBitmap* b = loadSkin(name);
        double w = b->getWidth(), h = b->getHeight();
        b->forget();
        if (x + w > 900) {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        frame->addView(new Picture(CRect(x, y, x + w, y + h), name));
        x += w + 10;
        rowHeight = std::max(rowHeight, h);
    }
    // The knob strips start on their own row below the last image row.
    y += rowHeight + 10;
    x = 10;
    for (const char* strip : {"knob_black.png", "knob_blue.png", "knob_red.png", "knob_green.png", "dm_knob_white.png",
                              "dm_knob_blue.png", "dm_knob_red.png", "dm_knob_green.png"}) {
        // Each strip shows frame 0 on top and frame 69 70 px below it; columns are 74 px apart.
        frame->addView(new Picture(CRect(x, y, x + 64, y + 64), strip, 0));
        frame->addView(new Picture(CRect(x, y + 70, x + 64, y + 134), strip, 69));
        x += 74;
    }
    // The key strips are two frames high, so each frame is half the image height. Both frames sit
    // side by side, 4 px apart, after the knob columns.
    for (const char* key : {"whitekey.png", "blackkey.png"}) {
        CBitmap* b = loadSkin(key);
        double w = b->getWidth(), h = b->getHeight() / 2;
        b->forget();
        frame->addView(new Picture(CRect(x, y, x + w, y + h), key, 0));
        frame->addView(new Picture(CRect(x + w + 4, y, x + 2 * w + 4, y + h), key, 1));
        x += 2 * w + 14;
    }
    // The layout is in 100 % pixels; zoom 2 makes the written sheet twice that size.
    frame->setZoom(2);
    EXPECT_TRUE(window->writePNG(brakmor::test::testOutputPath("skin_sheet_200.png")));
}

} // namespace
