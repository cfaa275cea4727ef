// Drawing on the headless frame: bitmap offsets and scale variants, global alpha through
// containers, clipping, redraw requests, fonts and text.
#include "CBitmap.h"
#include "CDrawContext.h"
#include "CTextLabel.h"
#include "HeadlessFixture.h"
#include "TestImages.h"
#include "TextInk.h"

#include <cairo.h>
#include <cmath>
#include <pango/pangocairo.h>

using namespace VSTGUI;
using brakmor::test::HeadlessTest;
using brakmor::test::makePNG;
using brakmor::test::TestResources;

namespace {

// Two frames of 40 x 40 stacked: top red | green, bottom blue | white; each variant darker by
// its scale so that a pixel tells which variant was drawn.
std::vector<uint8_t> quadrants(double scale)
{
    // side is the variant's width in pixels: 40 at 1x, 60 at 1.5x, 80 at 2x. The PNG is twice as
    // tall because two 40-unit frames are stacked.
    int side = int(std::lround(40 * scale));
    // Any scale other than 1 or 1.5 gets 0.6. So a full red channel reads 255 in the 1x image,
    // about 204 at 1.5x and about 153 at 2x, which is how a test pixel names the variant.
    double shade = scale == 1.0 ? 1.0 : scale == 1.5 ? 0.8 : 0.6;
    return makePNG(side, 2 * side, [=](cairo_t* cr) {
        auto fill = [&](double x, double y, double r, double g, double b) {
            // Positions are given in 1x units and scaled by side / 40. Each rectangle is half a
            // width wide and one side tall, so at 2x fill(20, 40) covers x 40..80, y 80..160.
            cairo_rectangle(cr, x * side / 40, y * side / 40, side / 2.0, side);
            cairo_set_source_rgb(cr, r * shade, g * shade, b * shade);
            cairo_fill(cr);
        };
        // The upper frame is red then green, and the lower frame blue then white; the tests pick
        // the quadrant they expect from these.
        fill(0, 0, 1, 0, 0);
        fill(20, 0, 0, 1, 0);
        fill(0, 40, 0, 0, 1);
        fill(20, 40, 1, 1, 1);
    });
}

// Starts from the 1x resource and attaches each named variant with its scale. A variant whose
// resource does not load is skipped, so getNumBitmaps counts only the images found. The caller
// owns the returned reference and must forget it.
CBitmap* loadWithVariants(const char* name, std::initializer_list<std::pair<const char*, double>> variants)
{
    auto* bitmap = new CBitmap(CResourceDescription(name));
    for (auto [variantName, scale] : variants) {
        CBitmap variant{CResourceDescription(variantName)};
        // getPlatformBitmap gives null when the resource is absent; that case is skipped rather
        // than added.
        if (auto image = variant.getPlatformBitmap()) {
            image->setScaleFactor(scale);
            bitmap->addBitmap(image);
        }
    }
    return bitmap;
}

class BitmapView : public CView {
public:
    // The view holds its own reference for its whole life, so a test can forget its bitmap right
    // after adding the view.
    BitmapView(const CRect& r, CBitmap* b, CPoint o) : CView(r), bitmap(b), offset(o) { bitmap->remember(); }
    ~BitmapView() override { bitmap->forget(); }
    // The whole view rectangle is filled from the bitmap, starting at offset, which is given in 1x
    // bitmap units.
    void draw(CDrawContext* context) override { context->drawBitmap(bitmap, getViewSize(), offset); }

    CBitmap* bitmap;
    CPoint offset;
};

class Drawing : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The background is black so that an uncovered pixel reads exactly 0, 0, 0; several checks
        // rely on this with a tolerance of 0.
        frame->setBackgroundColor(kBlackCColor);
    }
    // Channel-wise comparison with a little room for filtering.
    static void expectColour(CColor actual, CColor expected, int tolerance = 3)
    {
        // Only red, green and blue are compared; alpha is not checked.
        EXPECT_NEAR(actual.red, expected.red, tolerance);
        EXPECT_NEAR(actual.green, expected.green, tolerance);
        EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    }
    // Three in-memory PNG resources exist for each test. Their names are the ones loadWithVariants
    // and the CBitmap constructors ask for.
    TestResources images{
        {{"quad.png", quadrants(1)}, {"quad_1.5x.png", quadrants(1.5)}, {"quad_2x.png", quadrants(2)}}};
};

TEST_F(Drawing, BitmapSourceOffsetsStayExactAtEveryZoom)
{
    // This gives three images: the 1x image plus the two scaled variants.
    CBitmap* bitmap = loadWithVariants("quad.png", {{"quad_1.5x.png", 1.5}, {"quad_2x.png", 2}});
    ASSERT_EQ(bitmap->getNumBitmaps(), 3u);
    // The size is in 1x units, 40 by 80, however many variants are attached.
    EXPECT_EQ(bitmap->getSize(), CPoint(40, 80));
    // The lower frame, its right half: offset (20, 40) into a 20 x 20 view shows only white.
    frame->addView(new BitmapView(CRect(100, 100, 120, 120), bitmap, CPoint(20, 40)));
    // A negative offset moves the image right and down inside the view.
    frame->addView(new BitmapView(CRect(200, 100, 240, 140), bitmap, CPoint(-10, -10)));
    // Both views remember the bitmap, so dropping this reference keeps it alive.
    bitmap->forget();

    for (double zoom : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        frame->setZoom(zoom);
        // This uses the same shade rule as quadrants, because at each zoom the variant of matching
        // scale is expected.
        double shade = zoom == 1.0 ? 1.0 : zoom == 1.5 ? 0.8 : 0.6;
        uint8_t full = uint8_t(std::lround(255 * shade));
        // at turns view coordinates into a device pixel by scaling by the zoom and truncating. At
        // 1.5, (119.5, 119.5) lands on pixel 179, the last one of a view that ends at 180.
        auto at = [&](double x, double y) { return window->getPixel(int(x * zoom), int(y * zoom)); };
        // Every device pixel of the view, edges included, is white of the variant.
        for (double x : {100.0, 119.5}) {
            for (double y : {100.0, 119.5})
                expectColour(at(x, y), CColor(full, full, full), 1);
        }
        // 120.2 lies just past the view's right edge at 120; at zoom 1.5 it maps to pixel 180, the
        // first one outside.
        expectColour(at(120.2, 110), kBlackCColor, 0);
        // Negative offset: 10 view pixels of background, then the red quadrant.
        expectColour(at(205, 105), kBlackCColor, 0);
        expectColour(at(209.6, 115), kBlackCColor, 0);
        expectColour(at(210.2, 120), CColor(full, 0, 0), 1);
        // 109.6 is above the image's top edge at 110, so the pixel is still background.
        expectColour(at(210.2, 109.6), kBlackCColor, 0);
        expectColour(at(229.5, 129.5), CColor(full, 0, 0), 1);
        // Green starts at view x 230 and is cut off by the view's right edge at 240.
        expectColour(at(239.5, 139.5), CColor(0, full, 0), 1);
    }
}

// The frame draws at zoom times screenScale, and that product chooses the variant.
struct VariantCase {
    double zoom;
    double screenScale;
    double expectedShade; // 1 for the 1x image, 0.8 for 1.5x, 0.6 for 2x
};

// gtest calls this to print the parameter in test names and failure messages.
void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << "zoom " << c.zoom << " screen " << c.screenScale;
}

class Variants : public Drawing, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(Variants, TheSmallestVariantAtLeastAsLargeAsTheScaleIsDrawn)
{
    const VariantCase c = GetParam();
    // The variants are added in reverse order, so the choice must not depend on the order of
    // insertion.
    CBitmap* bitmap = loadWithVariants("quad.png", {{"quad_2x.png", 2}, {"quad_1.5x.png", 1.5}});
    frame->addView(new BitmapView(CRect(100, 100, 140, 180), bitmap, CPoint()));
    bitmap->forget();
    frame->setZoom(c.zoom);
    window->setScaleFactor(c.screenScale);
    // Zoom 0.75 on a 2x screen gives s = 1.5, so the 1.5x image (shade 0.8) is expected, as the
    // last case lists.
    double s = c.zoom * c.screenScale;
    // View point (110, 110) falls in the red quadrant, since the view starts at (100, 100); it is
    // scaled by s to reach the device pixel.
    CColor red = window->getPixel(int(110 * s), int(110 * s));
    EXPECT_NEAR(red.red, 255 * c.expectedShade, 2);
    EXPECT_EQ(red.green, 0);
}

// 1.25 takes the 1.5x image, 1.75 takes 2x, and 3 is above every variant, so it takes the largest;
// 0.75 stays on 1x.
INSTANTIATE_TEST_SUITE_P(Scales, Variants,
                         ::testing::Values(VariantCase{0.75, 1, 1.0}, VariantCase{1, 1, 1.0}, VariantCase{1.25, 1, 0.8},
                                           VariantCase{1.5, 1, 0.8}, VariantCase{1.75, 1, 0.6}, VariantCase{2, 1, 0.6},
                                           VariantCase{3, 1, 0.6}, VariantCase{1, 2, 0.6}, VariantCase{0.75, 2, 0.8}));

TEST_F(Drawing, VariantsOfTheWrongSizeOrAScaleAlreadyThereAreRefused)
{
    // This bitmap starts with the 1x image only.
    CBitmap bitmap{CResourceDescription("quad.png")};
    ASSERT_TRUE(bitmap.isLoaded());
    auto odd = IPlatformBitmap::createFromPNG(quadrants(1.5).data(), quadrants(1.5).size());
    odd->setScaleFactor(1.4); // 60 / 1.4 is not 40
    // A refused image does not change the count, which stays at 1 here.
    EXPECT_FALSE(bitmap.addBitmap(odd));
    auto good = IPlatformBitmap::createFromPNG(quadrants(2).data(), quadrants(2).size());
    good->setScaleFactor(2);
    EXPECT_TRUE(bitmap.addBitmap(good));
    auto again = IPlatformBitmap::createFromPNG(quadrants(2).data(), quadrants(2).size());
    again->setScaleFactor(2);
    // The size fits, but scale 2 is already present, so this image is refused.
    EXPECT_FALSE(bitmap.addBitmap(again));
    EXPECT_FALSE(bitmap.addBitmap(nullptr));
    EXPECT_EQ(bitmap.getNumBitmaps(), 2u);
    // With 1x and 2x present, 1.2 takes 2x, the smallest image at least that large. 4 is above
    // every image and falls back to the largest. 0.5 takes the 1x image that getPlatformBitmap
    // returns.
    EXPECT_EQ(bitmap.getBestPlatformBitmapForScaleFactor(1.2), good);
    EXPECT_EQ(bitmap.getBestPlatformBitmapForScaleFactor(4), good);
    EXPECT_EQ(bitmap.getBestPlatformBitmapForScaleFactor(0.5), bitmap.getPlatformBitmap());
}

TEST_F(Drawing, MissingOrBrokenImagesLoadNothingAndDrawNothing)
{
    std::vector<uint8_t> png = quadrants(1);
    // The first half of a valid PNG, then 300 bytes of one repeated value, then a null pointer:
    // each must give nullptr rather than a partial image.
    std::vector<uint8_t> cut(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<uint8_t> noise(300, 0xA5);
    EXPECT_EQ(IPlatformBitmap::createFromPNG(cut.data(), cut.size()), nullptr);
    EXPECT_EQ(IPlatformBitmap::createFromPNG(noise.data(), noise.size()), nullptr);
    EXPECT_EQ(IPlatformBitmap::createFromPNG(nullptr, 10), nullptr);

    // A missing resource still yields a CBitmap object; it reports not loaded and a width of 0.
    auto* missing = new CBitmap(CResourceDescription("nothing.png"));
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(missing->getWidth(), 0);
    frame->addView(new BitmapView(CRect(0, 0, 50, 50), missing, CPoint()));
    missing->forget();
    // Drawing an unloaded bitmap leaves the black background untouched.
    expectColour(window->getPixel(10, 10), kBlackCColor, 0);
}

// Fills its rectangle in white, after setting the alpha and colour it was told to.
class Filler : public CView {
public:
    // An alpha of -1 leaves the context's alpha as it is, because draw only sets it when the value
    // is at least 0. Without makeRed the fill colour the context already has is used, which these
    // tests expect to be white.
    Filler(const CRect& r, float a = -1, bool red = false) : CView(r), alpha(a), makeRed(red) {}
    void draw(CDrawContext* context) override
    {
        // setGlobalAlpha here is expected to multiply with the container's alpha, not replace it;
        // the red pixel at 210 checks this.
        if (alpha >= 0)
            context->setGlobalAlpha(alpha);
        if (makeRed)
            context->setFillColor(CColor(255, 0, 0));
        // extend(30, 30) grows the rectangle by 30 on every side, so the checks at x 160 and 495
        // and at y 155 prove the clipping.
        context->drawRect(CRect(getViewSize()).extend(30, 30), kDrawFilled); // beyond the view: clipped
    }
    float alpha;
    bool makeRed;
};

TEST_F(Drawing, GlobalAlphaMultipliesDownTheTreeAndIsRestoredAfterEachView)
{
    // The children's rectangles are relative to this container, so a child at 0..50 covers window
    // x 100..150.
    auto* dim = new CViewContainer(CRect(100, 100, 400, 200));
    // A transparent container draws no background of its own, so only the children's fills show
    // over black.
    dim->setTransparency(true);
    dim->setAlphaValue(0.5f);
    frame->addView(dim);
    dim->addView(new Filler(CRect(0, 0, 50, 50)));                // parent's alpha
    dim->addView(new Filler(CRect(100, 0, 150, 50), 0.5f, true)); // half of the parent's, in red
    dim->addView(new Filler(CRect(200, 0, 250, 50)));             // back to the parent's, white again
    frame->addView(new Filler(CRect(500, 100, 550, 150)));        // outside: opaque

    // White at the container's 0.5 over black gives 255 * 0.5, about 128.
    expectColour(window->getPixel(110, 110), CColor(128, 128, 128));
    // 0.5 times the parent's 0.5 is 0.25, so red reads 255 * 0.25, about 64.
    expectColour(window->getPixel(210, 110), CColor(64, 0, 0));
    // The third child is grey again, so the second child's own alpha was undone after it drew.
    expectColour(window->getPixel(310, 110), CColor(128, 128, 128));
    expectColour(window->getPixel(510, 110), kWhiteCColor);
    // Each view's drawing stays inside its rectangle.
    expectColour(window->getPixel(160, 110), kBlackCColor, 0);
    expectColour(window->getPixel(495, 110), kBlackCColor, 0);
    expectColour(window->getPixel(510, 155), kBlackCColor, 0);
}

TEST_F(Drawing, DirtyViewsWaitForIdleWhileInvalidRedrawsAtOnce)
{
    // At zoom 2 the view's rectangle (10, 20)..(30, 40) becomes device rectangle (20, 40)..(60,
    // 80), which the checks below expect.
    auto* view = new Filler(CRect(10, 20, 30, 40));
    frame->addView(view);
    frame->setZoom(2);
    // render clears the invalid area, so every check below starts from an empty rectangle.
    window->render();
    ASSERT_TRUE(window->getInvalidRect().isEmpty());

    // Marking the view dirty only sets a flag; nothing reaches the window until the frame idles.
    view->setDirty(true);
    EXPECT_TRUE(window->getInvalidRect().isEmpty());
    frame->idle();
    // Idle turns the flag into an invalid device rectangle and clears the flag.
    EXPECT_EQ(window->getInvalidRect(), CRect(20, 40, 60, 80));
    EXPECT_FALSE(view->isDirty());
    window->render();

    // invalid(), unlike setDirty, reaches the window at once without idle.
    view->invalid();
    EXPECT_EQ(window->getInvalidRect(), CRect(20, 40, 60, 80));
    window->render();
    view->setVisible(false); // hiding repaints the area it leaves
    EXPECT_EQ(window->getInvalidRect(), CRect(20, 40, 60, 80));
    window->render();
    view->invalid();
    EXPECT_TRUE(window->getInvalidRect().isEmpty()) << "a hidden view asks for nothing";
}

// The frame's idle looks for dirty views only once one was marked: it still finds them deep
// in containers, marked before they joined the frame, or marked while hidden and shown since.
TEST_F(Drawing, IdleFindsDirtyViewsWhereverAndWheneverMarked)
{
    // An idle with nothing marked finds nothing; the marks made next must still be found
    // afterwards.
    frame->idle();
    auto* box = new CViewContainer(CRect(100, 100, 200, 200));
    auto* early = new Filler(CRect(10, 10, 20, 20));
    auto* deep = new Filler(CRect(30, 30, 40, 40));
    box->addView(early);
    box->addView(deep);
    // The view is marked before its container joins the frame, yet the first idle after adding
    // still finds it.
    early->setDirty(true);
    frame->addView(box);
    window->render();
    frame->idle();
    // box origin (100, 100) plus early's (10, 10)..(20, 20) gives this window rectangle.
    EXPECT_EQ(window->getInvalidRect(), CRect(110, 110, 120, 120));
    EXPECT_FALSE(early->isDirty());
    window->render();

    // A view inside a container is found just as a direct child is.
    deep->setDirty(true);
    frame->idle();
    EXPECT_EQ(window->getInvalidRect(), CRect(130, 130, 140, 140));
    window->render();

    // Rendering after hiding clears the area the box left, so the next check starts empty.
    box->setVisible(false);
    window->render();
    deep->setDirty(true);
    frame->idle();
    // A view marked while its container is hidden invalidates nothing.
    EXPECT_TRUE(window->getInvalidRect().isEmpty());
    box->setVisible(true);
    window->render();
    frame->idle();
    // After the box is shown again, idle still clears the old mark.
    EXPECT_FALSE(deep->isDirty());
}

// family is the installed font the name should resolve to; bold and condensed say whether that
// font's weight and stretch are expected to differ from normal.
struct FontCase {
    const char* name;
    int32_t style;
    const char* family;
    bool bold;
    bool condensed;
};

// gtest uses this to name each font case in its output.
void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name << (c.style & kBoldFace ? " bold" : "");
}

class Fonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(Fonts, NamesMapToInstalledMetricCompatibleFonts)
{
    const FontCase c = GetParam();
    CFontDesc font(c.name, 12, c.style);
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    // The description is resolved through Pango's default cairo font map, which gives the
    // installed font actually chosen.
    PangoFont* loaded = pango_context_load_font(context, font.getPangoDescription());
    ASSERT_NE(loaded, nullptr);
    PangoFontDescription* got = pango_font_describe(loaded);
    EXPECT_STREQ(pango_font_description_get_family(got), c.family);
    // A weight of bold or more counts as bold, which is why Impact is expected bold even with
    // kNormalFace.
    EXPECT_EQ(pango_font_description_get_weight(got) >= PANGO_WEIGHT_BOLD, c.bold);
    // fontconfig calls the condensed DejaVu face semi-condensed.
    EXPECT_EQ(pango_font_description_get_stretch(got) < PANGO_STRETCH_NORMAL, c.condensed);
    // The description is freed and the font and context references dropped, in that order, after
    // every check has read them.
    pango_font_description_free(got);
    g_object_unref(loaded);
    g_object_unref(context);
}

// The second case spells the name in capitals and must map the same way.
INSTANTIATE_TEST_SUITE_P(Mapping, Fonts,
                         ::testing::Values(FontCase{"Tahoma", kNormalFace, "DejaVu Sans", false, true},
                                           FontCase{"TAHOMA", kBoldFace, "DejaVu Sans", true, true},
                                           FontCase{"Impact", kNormalFace, "DejaVu Sans", true, true},
                                           FontCase{"Arial", kNormalFace, "Liberation Sans", false, false},
                                           FontCase{"Arial", kBoldFace, "Liberation Sans", true, false}));

TEST_F(Drawing, LabelsPlaceTheirTextByAlignment)
{
    // static keeps the font alive past this test body while the frame still holds labels that use
    // it.
    static CFontDesc font("Tahoma", 15, kBoldFace);
    const CHoriTxtAlign aligns[] = {kLeftText, kCenterText, kRightText};
    for (int i = 0; i < 3; ++i) {
        // Three labels 300 wide and 30 tall, at y 50, 90 and 130.
        auto* label = new CTextLabel(CRect(100, 50 + 40 * i, 400, 80 + 40 * i), "WWW");
        label->setFont(&font);
        label->setFontColor(CColor(255, 170, 0));
        label->setBackColor(CColor(0, 0, 64));
        label->setHoriAlign(aligns[i]);
        frame->addView(label);
    }
    // The columns where each label's ink lies.
    for (int i = 0; i < 3; ++i) {
        int y0 = 50 + 40 * i;
        int first = -1, last = -1;
        for (int x = 100; x < 400; ++x) {
            for (int y = y0; y < y0 + 30; ++y) {
                CColor p = window->getPixel(x, y);
                // The text is orange (255, 170, 0) on dark blue (0, 0, 64); red above 200 with
                // blue below 60 matches ink only, and smoothed edge pixels that miss the test are
                // simply not counted.
                if (p.red > 200 && p.blue < 60) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
        }
        ASSERT_GE(first, 0) << "no text drawn in label " << i;
        // More than 20 columns of ink shows the whole string was drawn, not a speck.
        EXPECT_GT(last - first, 20);
        if (aligns[i] == kLeftText) {
            // Left text starts within 4 pixels of the box edge at 100, right text ends within 6
            // pixels of 400, and centred text has its midpoint within 3 of 250, the middle of
            // 100..400.
            EXPECT_LT(first, 104);
        } else if (aligns[i] == kRightText) {
            EXPECT_GT(last, 394);
        } else {
            EXPECT_NEAR((first + last) / 2.0, 250, 3);
        }
        // The pixel just inside the top-left corner is exactly the background colour, so the back
        // colour fills the box.
        expectColour(window->getPixel(102, y0 + 1), CColor(0, 0, 64), 0);
    }
}

TEST_F(Drawing, TextThatIsNotUtf8IsDrawnAsLatin1)
{
    // The first string holds single high bytes that are not valid UTF-8. The second spells the
    // same characters as universal character names, stored by the compiler in its execution
    // character set. The test needs both to render alike.
    auto* latin1 = new CTextLabel(CRect(100, 100, 400, 130), "Caf\xE9 \xC0 la cr\xE8me");
    auto* utf8 = new CTextLabel(CRect(100, 200, 400, 230), "Caf\u00E9 \u00C0 la cr\u00E8me");
    for (CTextLabel* l : {latin1, utf8}) {
        l->setFontColor(kWhiteCColor);
        // These labels are transparent with white text over the black frame, so ink shows as red
        // above 128.
        l->setTransparency(true);
        l->setHoriAlign(kLeftText);
        frame->addView(l);
    }
    // Both lines look the same, pixel for pixel.
    int differences = 0, ink = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 100; x < 400; ++x) {
            CColor a = window->getPixel(x, 100 + y), b = window->getPixel(x, 200 + y);
            // This compares each pixel of the first line with the pixel 100 rows below it in the
            // second.
            differences += a != b;
            ink += a.red > 128;
        }
    }
    // Ink is required because two empty lines would also give zero differences.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differences, 0);
}

// Texts as small as the 75 % view draws them, where a word space is two or three device pixels
// and a label may fill its box to the pixel: words stay apart by at least two clear columns,
// and the box takes nothing of the text. Where the edges of these boxes fall between pixels
// matters, so each case sits where the editor puts it.
struct SmallTextCase {
    const char* text;
    // A font reference, either kNormalFont or one of the static descriptions in the test, which
    // outlive every case.
    CFontRef font;
    CRect box;
    CHoriTxtAlign align;
    CCoord inset; // of a left-aligned text
};

TEST(SmallText, WordsStayApartAndBoxesKeepEveryColumnBelowOneToOne)
{
    // static so the descriptions outlive the labels that reference them.
    static CFontDesc tahoma12("Tahoma", 12), tahoma10("Tahoma", 10);
    const SmallTextCase cases[] = {
        {"SET AS DEFAULT SETTINGS", kNormalFont, CRect(584, 100, 770, 130), kLeftText, 2},
        {"NO ACCENT VELOCITY", kNormalFont, CRect(24, 562, 170, 586), kLeftText, 2},
        {"STEPS", &tahoma12, CRect(186, 586, 218, 606), kCenterText, 0},
        {"CUT OFF", &tahoma12, CRect(227, 300, 273, 320), kCenterText, 0},
        {"GROOVE", &tahoma12, CRect(725, 300, 771, 320), kCenterText, 0},
        {"FINE TUNE", &tahoma10, CRect(0, 515, 66, 526), kLeftText, 4},
    };
    // Both zooms are below 1:1, where the space rule keeps device pixels.
    for (double zoom : {0.75, 0.8}) {
        for (const SmallTextCase& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(zoom));
            auto* label = new CTextLabel(c.box, c.text);
            label->setFont(c.font);
            label->setTransparency(true);
            label->setHoriAlign(c.align);
            label->setTextInset(CPoint(c.inset, 0));
            // The helpers get a way to set the label's font colour themselves.
            const auto colour = [label](const CColor& x) { label->setFontColor(x); };
            EXPECT_LT(brakmor::test::cutText(label, zoom, colour), 0.5);
            for (int gap : brakmor::test::wordGaps(label, c.text, c.font, zoom, colour))
                EXPECT_GE(gap, 2);
            // The label never joins a frame, so the test drops its own reference here.
            label->forget();
        }
    }
}

// What the layout gives a space below 1:1: never less than three device pixels (or its own
// width at 100 %, where that is less); at 1:1 and above the font's own.
TEST(SmallText, ASpaceKeepsItsDevicePixelsWhenTheViewShrinks)
{
    static CFontDesc tahoma10("Tahoma", 10);
    // A space is measured as the width of "N N" minus that of "NN", in view units. It is
    // multiplied by the zoom to give device pixels.
    auto spaceInDevicePixels = [](CFontRef font, double zoom) {
        // A 1 x 1 surface is enough because only text widths are measured.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(s);
        // The cairo scale and the context's zoom agree, as they would in a zoomed frame.
        cairo_scale(cr, zoom, zoom);
        double space = 0;
        {
            CDrawContext context(cr, zoom);
            context.setFont(font);
            space = (context.getStringWidth("N N") - context.getStringWidth("NN")) * zoom;
        }
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return space;
    };
    const double arialAt100 = spaceInDevicePixels(kNormalFont, 1.0);
    const double tahomaAt100 = spaceInDevicePixels(&tahoma10, 1.0);
    // These two baselines put the default font above 3 device pixels and Tahoma 10 below, so both
    // sides of the rule are exercised.
    ASSERT_GT(arialAt100, 3.0);
    ASSERT_LT(tahomaAt100, 3.0);
    for (double zoom : {0.5, 0.75, 0.8}) {
        SCOPED_TRACE(zoom);
        // Below 1:1 the wider space is held at 3 device pixels, while Tahoma's stays at its own
        // width at 100 %.
        EXPECT_NEAR(spaceInDevicePixels(kNormalFont, zoom), 3.0, 0.01);
        EXPECT_NEAR(spaceInDevicePixels(&tahoma10, zoom), tahomaAt100, 0.01);
    }
    for (double zoom : {1.5, 2.0}) {
        // At 1.5 and 2 both spaces grow in proportion to the zoom.
        EXPECT_NEAR(spaceInDevicePixels(kNormalFont, zoom), arialAt100 * zoom, 0.01);
        EXPECT_NEAR(spaceInDevicePixels(&tahoma10, zoom), tahomaAt100 * zoom, 0.01);
    }
}

} // namespace
