// The editor in both skins at the four view sizes: window sizes, the bitmaps' scale variants,
// pixel probes where each skin must differ, and a round trip through the dark skin.
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "Displays.h"
#include "DropDown.h"
#include "EditorFixture.h"
#include "HiddenParams.h"
#include "Knob.h"
#include "MiniSlider.h"
#include "MyBitmap.h"
#include "PatternSelector3.h"
#include "SpinBox.h"
#include "StepBoxes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace VSTGUI;

namespace brakmor::test {
namespace {

// One row of the parameterised suite: the skin and view-size values written into the editor's
// hidden parameters before it opens, and the window size in pixels expected as a result.
struct Look {
    const char* name;
    bool dark;
    double sizeSetting;
    int width, height;
};

// Lets googletest print a Look by its name in failure messages instead of dumping its raw bytes.
void PrintTo(const Look& l, std::ostream* os)
{
    *os << l.name;
}

// Each size setting is checked in both skins. The three larger windows are 910 x 610 times a
// factor: 1.5 gives 1365 x 915, 2 gives 1820 x 1220 and 0.8 gives 728 x 488.
const Look kLooks[] = {
    {"light-100", false, 0.0, 910, 610},         {"light-150", false, 1.0 / 3.0, 1365, 915},
    {"light-200", false, 2.0 / 3.0, 1820, 1220}, {"light-75", false, 1.0, 728, 488},
    {"dark-100", true, 0.0, 910, 610},           {"dark-150", true, 1.0 / 3.0, 1365, 915},
    {"dark-200", true, 2.0 / 3.0, 1820, 1220},   {"dark-75", true, 1.0, 728, 488},
};

// Compares only red, green and blue, each within the tolerance, so that anti-aliasing and rounding
// in the renderer do not fail a probe. Alpha is ignored.
bool near(CColor a, CColor b, int tolerance = 4)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// Formats a colour as "(r, g, b)" for failure messages and for string comparisons of colours.
std::string str(CColor c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// Runs once for each Look, each time with a new editor that has been reopened with that Look's
// skin and size.
class EditorSkins : public EditorTest, public ::testing::WithParamInterface<Look> {
protected:
    // The fixture's editor is closed first so that the skin and size can be set before it opens
    // again.
    void SetUp() override
    {
        EditorTest::SetUp();
        editor->close();
        // A host that resizes the window as asked.
        editor->setViewResizeRequest([this](int32_t w, int32_t h) {
            requested = {w, h};
            // The host is imitated by zooming the frame to the ratio of the requested width to the
            // 100 % width. For example, a 1365-pixel request gives a zoom of 1365 / 910 = 1.5.
            editor->getFrame()->setZoom(double(w) / BrakmorEditor::kWidth);
        });
        // These are written while the editor is closed, so openEditor finds them on opening.
        link->hidden[kViewSize] = GetParam().sizeSetting;
        link->hidden[kDarkMode] = GetParam().dark ? 1.0 : 0.0;
        openEditor();
        // Read only after opening, since the resize request made while opening is what sets it.
        zoom = editor->getFrame()->getZoom();
    }
    // The rendered pixel at a point of the 100 % view.
    CColor at(double x, double y) { return window->getPixel(int(x * zoom), int(y * zoom)); }

    // Stays {0, 0} unless the editor asks the host for a new size.
    std::pair<int32_t, int32_t> requested{0, 0};
    double zoom = 1.0;
};

// Checks the window size, the resize request and pixel probes at points where the two skins must
// differ, checks the bitmaps' scale variants, and writes a screenshot for each Look.
TEST_P(EditorSkins, OpensInItsSkinAtItsSize)
{
    const Look& look = GetParam();
    EXPECT_EQ(window->getWidth(), look.width);
    EXPECT_EQ(window->getHeight(), look.height);
    // The default size needs no resize, so a request is checked only for the other three sizes.
    if (look.sizeSetting != 0.0) {
        EXPECT_EQ(requested, (std::pair<int32_t, int32_t>{look.width, look.height}));
    }
    // The window must be rendered before any getPixel probe.
    window->render();

    // Frame and background.
    const CColor frameColour = look.dark ? CColor(29, 29, 27, 255) : CColor(227, 227, 227, 255);
    EXPECT_EQ(editor->getFrame()->getBackgroundColor(), frameColour);
    // (5, 80) on the 100 % view lies on bare frame background.
    EXPECT_TRUE(near(at(5, 80), frameColour)) << str(at(5, 80));
    // A note box: its background away from the text.
    const CRect box = parts().noteBox(3)->getViewSize();
    const CColor boxBack = look.dark ? CColor(146, 148, 151, 255) : CColor(255, 255, 255, 255);
    // Probed 5 points inside the box's corner so that the note text is not sampled.
    EXPECT_TRUE(near(at(box.left + 5, box.top + 5), boxBack)) << str(at(box.left + 5, box.top + 5));
    // A fine-tune slider's track, tinted by the row's red.
    const CRect track = parts().fineTuneSlider(0)->getViewSize();
    const CColor base = look.dark ? CColor(50, 50, 50, 255) : CColor(241, 241, 241, 255);
    // The row's red (200, 51, 0) is blended over the track colour with alpha 51/255 = 0.2. In the
    // light skin this gives 241 * 0.8 + 200 * 0.2 = 232.8 for red, so roughly (232, 203, 192). In
    // the dark skin it gives roughly (80, 50, 40). The tolerance of 6 absorbs truncation by
    // uint8_t.
    const double a = 51.0 / 255.0;
    const CColor tinted(uint8_t(base.red * (1 - a) + 200 * a), uint8_t(base.green * (1 - a) + 51 * a),
                        uint8_t(base.blue * (1 - a) + 0 * a), 255);
    EXPECT_TRUE(near(at(track.left + 6, track.top + 5), tinted, 6)) << str(at(track.left + 6, track.top + 5));
    // The volume knob's body, beside its pointer at 0: dark grey or near white.
    const CRect knob = parts().volumeKnob()->getViewSize();
    const CColor body = look.dark ? CColor(236, 236, 236, 255) : CColor(44, 44, 44, 255);
    // The body colour is the opposite of the frame: a dark knob on the light skin and a light knob
    // on the dark skin.
    EXPECT_TRUE(near(at(knob.left + 42, knob.top + 22), body, 6)) << str(at(knob.left + 42, knob.top + 22));

    // Every skin bitmap comes with its 1.5x and 2x images; the frame draws the one for its zoom.
    for (CBitmap* b : {parts().mainView()->getBackground(), parts().keyboardPanel()->getBackground(),
                       parts().volumeKnob()->getFilmStrip(), parts().soundKnob(0)->getFilmStrip()}) {
        ASSERT_NE(b, nullptr);
        // Three images: 1x, 1.5x and 2x.
        EXPECT_EQ(b->getNumBitmaps(), 3u);
        const double scale = b->getBestPlatformBitmapForScaleFactor(zoom)->getScaleFactor();
        // For zoom 1.5 or 2 the matching image is chosen. The 75 % view (zoom 0.8) still draws
        // from the 1x image.
        EXPECT_EQ(scale, zoom <= 1.0 ? 1.0 : zoom);
    }
    // The PNG is written for inspection by eye. Only the success of the write is checked.
    EXPECT_TRUE(window->writePNG(BRAKMOR_TEST_OUTPUT "/editor-" + std::string(look.name) + ".png"));
}

// googletest only accepts letters, digits and underscores in parameter names, so the hyphen is
// removed: "dark-150" becomes "dark150".
std::string lookName(const ::testing::TestParamInfo<Look>& look)
{
    std::string name = look.param.name;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllLooks, EditorSkins, ::testing::ValuesIn(kLooks), lookName);

// Captures the frame colour, five bitmap resource names and the volume knob's last frame. It
// switches to the dark skin and back, and expects the light snapshot to come back exactly.
TEST_F(EditorTest, TheDarkSkinAndBackRestoresTheLightColours)
{
    auto snapshot = [this] {
        std::vector<std::string> s;
        s.push_back(str(editor->getFrame()->getBackgroundColor()));
        s.push_back(parts().mainView()->getBackground()->getResourceDescription().getName());
        s.push_back(parts().keyboardPanel()->getBackground()->getResourceDescription().getName());
        s.push_back(parts().volumeKnob()->getFilmStrip()->getResourceDescription().getName());
        s.push_back(parts().distoParam2Knob()->getFilmStrip()->getResourceDescription().getName());
        s.push_back(parts().delayKnob(3)->getFilmStrip()->getResourceDescription().getName());
        // The frame count of the film strip changes with the skin, so it is compared along with
        // the bitmaps.
        s.push_back(std::to_string(parts().volumeKnob()->getLastFrame()));
        return s;
    };
    const auto light = snapshot();
    editor->applyDarkMode(1.f);
    const auto dark = snapshot();
    EXPECT_EQ(dark, (std::vector<std::string>{"(29, 29, 27)", "dm_background.png", "dm_piano_bg.png",
                                              "dm_knob_white.png", "dm_knob_red.png", "dm_knob_green.png", "69"}));
    editor->applyDarkMode(0.f);
    EXPECT_EQ(snapshot(), light);
    // These two anchor the light snapshot to known names, so a mode that left everything unchanged
    // would not pass the round trip.
    EXPECT_EQ(light[1], "background.png");
    EXPECT_EQ(light[3], "knob_black.png");
}

// Every colour a skin sets, on every view that takes it: as opened, in the dark skin, and back.
TEST_F(EditorTest, EachSkinSetsEveryOneOfItsColoursOnItsViews)
{
    using Views = std::function<std::vector<CColor>(BrakmorEditor&)>;
    // One row of the table: a colour name, a function that reads that colour from each view
    // carrying it, and the value each skin expects.
    struct SkinColour {
        const char* name;
        Views colours;
        CColor light, dark;
    };
    // The colour get reads of each view of a row: column or row i's from find(parts, i).
    auto each = [](BrakmorEditor& e, int count, auto find, auto get) {
        std::vector<CColor> out;
        const EditorParts parts(e);
        for (int i = 0; i < count; ++i)
            out.push_back(get(find(parts, i)));
        return out;
    };
    // Concatenates the three slider rows, each with kColumns views, in the order fine tune, fine
    // time, pan.
    auto sliders = [each](BrakmorEditor& e, auto get) {
        std::vector<CColor> out;
        for (auto row : {&EditorParts::fineTuneSlider, &EditorParts::fineTimeSlider, &EditorParts::panSlider})
            for (CColor c : each(e, BrakmorEditor::kColumns, std::mem_fn(row), get))
                out.push_back(c);
        return out;
    };
    const auto noteBoxes = std::mem_fn(&EditorParts::noteBox);
    const auto octaveBoxes = std::mem_fn(&EditorParts::octaveBox);
    const CColor white(255, 255, 255, 255), black(0, 0, 0, 255), grey(106, 108, 110, 255);
    const std::vector<SkinColour> table = {
        {"frame", [](BrakmorEditor& e) { return std::vector<CColor>{e.getFrame()->getBackgroundColor()}; },
         CColor(227, 227, 227, 255), CColor(29, 29, 27, 255)},
        {"note box background",
         [each, noteBoxes](BrakmorEditor& e) {
             return each(e, BrakmorEditor::kColumns, noteBoxes, [](auto* b) { return b->getBackColor(); });
         },
         white, CColor(146, 148, 151, 255)},
        {"note box text",
         [each, noteBoxes](BrakmorEditor& e) {
             return each(e, BrakmorEditor::kColumns, noteBoxes, [](auto* b) { return b->getFontColor(); });
         },
         grey, white},
        {"octave box background",
         [each, octaveBoxes](BrakmorEditor& e) {
             return each(e, BrakmorEditor::kColumns, octaveBoxes, [](auto* b) { return b->getBackColor(); });
         },
         white, CColor(146, 148, 151, 255)},
        {"octave box text",
         [each, octaveBoxes](BrakmorEditor& e) {
             return each(e, BrakmorEditor::kColumns, octaveBoxes, [](auto* b) { return b->getFontColor(); });
         },
         grey, white},
        {"row label text",
         [each](BrakmorEditor& e) {
             // 8 row labels, indexed 0 to 7.
             return each(e, 8, std::mem_fn(&EditorParts::rowLabel), [](auto* l) { return l->getFontColor(); });
         },
         white, black},
        {"pattern selector text",
         [](BrakmorEditor& e) { return std::vector<CColor>{EditorParts(e).patternSelector()->getTextColor()}; }, white,
         black},
        // Black would vanish on the dark skin's pattern panel.
        {"PATTERNS label",
         [](BrakmorEditor& e) { return std::vector<CColor>{EditorParts(e).patternsLabel()->getFontColor()}; }, grey,
         grey},
        {"name display text",
         [](BrakmorEditor& e) { return std::vector<CColor>{EditorParts(e).nameDisplay()->getFontColor()}; }, grey,
         black},
        {"Pattern Sync list text",
         [](BrakmorEditor& e) { return std::vector<CColor>{EditorParts(e).patternSyncList()->getFontColor()}; }, grey,
         grey},
        {"mini slider track",
         [sliders](BrakmorEditor& e) { return sliders(e, [](auto* s) { return s->getTrackColor(); }); },
         CColor(241, 241, 241, 255), CColor(50, 50, 50, 255)},
        {"mini slider handle",
         [sliders](BrakmorEditor& e) { return sliders(e, [](auto* s) { return s->getHandleColor(); }); },
         CColor(196, 196, 196, 255), black},
        {"tempo and steps box background",
         [](BrakmorEditor& e) {
             return std::vector<CColor>{EditorParts(e).tempoBox()->getBackColor(),
                                        EditorParts(e).stepsBox()->getBackColor()};
         },
         white, black},
        // The dark skin leaves the boxes' text as it was.
        {"tempo and steps box text",
         [](BrakmorEditor& e) {
             return std::vector<CColor>{EditorParts(e).tempoBox()->getFontColor(),
                                        EditorParts(e).stepsBox()->getFontColor()};
         },
         grey, grey},
    };
    // Every view of every row must hold that row's colour for the given skin. when names the phase
    // in failure messages.
    auto check = [&](bool dark, const char* when) {
        for (const SkinColour& c : table) {
            const std::vector<CColor> got = c.colours(*editor);
            // Stops an empty read from passing with no check made. The ASSERT leaves only the
            // lambda, so the remaining rows are skipped for that phase.
            ASSERT_FALSE(got.empty()) << c.name;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i], dark ? c.dark : c.light) << c.name << " " << i << " " << when << ": " << str(got[i]);
        }
    };
    // Order: as opened, dark, then light again. The last phase proves that the light skin sets
    // every colour back rather than relying on the colours it was opened with.
    check(false, "as opened");
    editor->applyDarkMode(1.f);
    check(true, "in the dark skin");
    editor->applyDarkMode(0.f);
    check(false, "back in the light skin");
    // The boxes' text comes back to grey whatever it was before the light skin.
    parts().tempoBox()->setFontColor(CColor(1, 2, 3, 255));
    editor->applyDarkMode(1.f);
    EXPECT_EQ(str(parts().tempoBox()->getFontColor()), str(CColor(1, 2, 3, 255)));
    editor->applyDarkMode(0.f);
    EXPECT_EQ(str(parts().tempoBox()->getFontColor()), str(grey));
}

// The strongest luminance step between any pixel of r and the pixel at its top-left corner.
int strongestContrast(HeadlessFrame& window, const CRect& r)
{
    // Integer luma with weights 299, 587 and 114 out of 1000, so the result stays within 0 to 255.
    // White gives 255 and black gives 0.
    auto lum = [](CColor c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; };
    // The top-left pixel is taken as the background, so each rectangle must start on background.
    const int ground = lum(window.getPixel(int(r.left), int(r.top)));
    int best = 0;
    // Every pixel in the half-open rectangle is scanned, with right and bottom excluded.
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            best = std::max(best, std::abs(lum(window.getPixel(x, y)) - ground));
    return best;
}

// In each skin the Pattern Sync list is opened, and there must be a luma step of at least 60
// against the background both in the PATTERNS label area and in a list row.
TEST_F(EditorTest, PatternLabelAndOpenSyncListStayReadableInBothSkins)
{
    for (bool dark : {false, true}) {
        // The loop changes skin inside one editor, so the dark pass follows a light pass that
        // ended with the list closed.
        editor->applyDarkMode(dark ? 1.f : 0.f);
        window->click(centre(parts().patternSyncList()));
        ASSERT_TRUE(parts().patternSyncList()->isOpen());
        // Rendered after the list opens, so its rows are on the pixels probed.
        window->render();
        const char* skin = dark ? "dark" : "light";
        EXPECT_GE(strongestContrast(*window, CRect(44, 212, 140, 228)), 60) << "PATTERNS, " << skin;
        // The "1 BAR" row, left of its text.
        EXPECT_GE(strongestContrast(*window, CRect(175, 229, 215, 247)), 60) << "list rows, " << skin;
        EXPECT_TRUE(window->writePNG(BRAKMOR_TEST_OUTPUT "/pattern-sync-open-" + std::string(skin) + ".png"));
        // A click on bare frame background closes the list, so the next skin starts with it
        // closed.
        window->click(CPoint(5, 80));
        ASSERT_FALSE(parts().patternSyncList()->isOpen());
    }
}

// A variant's scale comes from its width compared with the base image. One image per scale is
// allowed, and any image whose shape differs is rejected.
TEST(SkinBitmaps, VariantsTakeTheirScaleFromTheirWidth)
{
    MyBitmap* b = makeMyBitmap("toggle.png");
    ASSERT_TRUE(b->isLoaded());
    EXPECT_TRUE(addBitmapVariant(b, "toggle_2x.png"));
    // The same 2x file a second time is refused, because the scale is already taken.
    EXPECT_FALSE(addBitmapVariant(b, "toggle_2x.png")) << "a second image of one scale";
    EXPECT_FALSE(addBitmapVariant(b, "no_such_image_1.5x.png"));
    // Refused because it is a different image, so its proportions do not match the base image's.
    EXPECT_FALSE(addBitmapVariant(b, "background_1.5x.png")) << "an image of another shape";
    EXPECT_EQ(b->getNumBitmaps(), 2u);
    EXPECT_EQ(b->getBestPlatformBitmapForScaleFactor(2.0)->getScaleFactor(), 2.0);
    // With no 1.5x image, the request is served by the 2x image.
    EXPECT_EQ(b->getBestPlatformBitmapForScaleFactor(1.5)->getScaleFactor(), 2.0) << "1.5x is missing";
    // forget releases the reference that makeMyBitmap handed over.
    b->forget();

    // Bitmaps of one scale only.
    MyBitmap* check = makeSkinBitmap("checkmark.png");
    EXPECT_TRUE(check->isLoaded());
    EXPECT_EQ(check->getNumBitmaps(), 1u);
    check->forget();
}

} // namespace
} // namespace brakmor::test
