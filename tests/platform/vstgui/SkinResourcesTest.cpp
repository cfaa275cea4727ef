// The embedded resource table holds every skin bitmap at the sizes, scales and frame counts
// the editor expects, with dark twins the size of their light twins.
#include "ArtworkReference.h"
#include "CBitmap.h"
#include "CDrawContext.h"
#include "PackedImage.h"
#include "ResourceLookup.h"
#include "ResourceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace VSTGUI;

namespace {

// Size at scale 1 in pixels, the number of frames stacked top to bottom in the strip, and which
// scale variants must be embedded.
struct Expected {
    int width;
    int height;
    int frames;
    std::vector<double> scales;
};

const std::vector<double> kAllScales{1.0, 1.5, 2.0};

// Maps each base name to its expectation. The test below asserts 64 names, so a misspelt or
// duplicated entry changes that count.
std::map<std::string, Expected> inventory()
{
    std::map<std::string, Expected> m;
    // Defaults to one frame and all three scales. Because m[n] assigns, adding a name twice
    // replaces the first entry and leaves the count one short.
    auto add = [&](const std::string& n, int w, int h, int frames = 1, const std::vector<double>& s = kAllScales) {
        m[n] = {w, h, frames, s};
    };
    for (const char* n : {"background.png", "dm_background.png"})
        add(n, 910, 610);
    for (const char* n : {"knob_black.png", "knob_blue.png", "knob_red.png", "knob_green.png", "dm_knob_white.png",
                          "dm_knob_blue.png", "dm_knob_red.png", "dm_knob_green.png"})
        add(n, 64, 4480, 70);
    add("piano_bg.png", 910, 280);
    add("dm_piano_bg.png", 910, 280);
    // The keys hold two frames of half the height: 210 rows for white keys and 132 for black keys.
    add("whitekey.png", 26, 420, 2);
    add("blackkey.png", 18, 264, 2);
    add("shadow_piano.png", 910, 12);
    add("toggle.png", 20, 20);
    for (const char* c : {"red", "blue", "green", "yellow"}) {
        add(std::string("toggle_") + c + ".png", 20, 20);
        add(std::string("toggle_") + c + "_pressed.png", 20, 20);
    }
    for (const char* t : {"backward", "forward", "play", "stop", "rec"}) {
        add(std::string(t) + "_off.png", 40, 40);
        add(std::string(t) + "_on.png", 40, 40);
    }
    add("switch.png", 20, 60);
    add("burger_off.png", 40, 40);
    add("burger_pressed.png", 40, 40);
    add("brakmor.png", 190, 70);
    add("logo_veldrinax.png", 128, 128);
    for (const char* n : {"wave_sawtooth.png", "wave_square.png", "wave_pressed.png"})
        add(n, 80, 50);
    for (const char* n : {"step_off.png", "step_on.png", "step_pressed.png", "step_selecta.png"})
        add(n, 40, 40);
    for (const char* n : {"toggle_minus_off.png", "toggle_minus_on.png", "toggle_plus_off.png", "toggle_plus_on.png",
                          "step_left_off.png", "step_left_on.png", "step_right_off.png", "step_right_on.png"})
        add(n, 20, 20);
    add("toggle_mini_off.png", 8, 8);
    add("toggle_mini_on.png", 8, 8);
    for (const char* n : {"quit.png", "quit_pressed.png", "help.png", "help_pressed.png"})
        add(n, 26, 26);
    // These exist only at scale 1; the last one is also embedded at 2 but not at 1.5.
    add("checkmark.png", 24, 24, 1, {1.0});
    add("midi-icon.png", 32, 32, 1, {1.0});
    add("nkslogo.png", 120, 36, 1, {1.0});
    add("LOGO.QV.41x41.orange.png", 41, 41, 1, {1.0, 2.0});
    return m;
}

// Inserts the scale tag before the last dot: "knob_red.png" at 1.5 gives "knob_red_1.5x.png", and
// "LOGO.QV.41x41.orange.png" at 2 gives "LOGO.QV.41x41.orange_2x.png". Any scale other than 1 and
// 1.5 takes "_2x".
std::string variant(const std::string& name, double scale)
{
    if (scale == 1.0)
        return name;
    size_t dot = name.rfind('.');
    return name.substr(0, dot) + (scale == 1.5 ? "_1.5x" : "_2x") + name.substr(dot);
}

// Returns (-1,-1) when the name is not in the table and (-2,-2) when it is there but no bitmap
// could be made, so a failed comparison shows which step failed.
CPoint pixelSize(const std::string& name)
{
    if (!brakmor::findEmbeddedResource(name))
        return CPoint(-1, -1);
    auto image = IPlatformBitmap::createFromResource(name);
    return image ? image->getSize() : CPoint(-2, -2);
}

TEST(SkinResources, EveryBitmapIsThereAtItsSizeForEachScale)
{
    const auto expected = inventory();
    ASSERT_EQ(expected.size(), 64u);
    std::set<std::string> names;
    for (const auto& [name, e] : expected) {
        for (double s : e.scales) {
            std::string n = variant(name, s);
            names.insert(n);
            SCOPED_TRACE(n);
            // Expected size is the base size times the scale, rounded: 910 x 610 at 1.5 gives 1365
            // x 915.
            EXPECT_EQ(pixelSize(n), CPoint(std::round(e.width * s), std::round(e.height * s)));
        }
        // A strip of square frames (or the keys' two frames) divides exactly.
        if (e.frames > 1) {
            // The height must split into whole frames: 4480 % 70, 420 % 2 and 264 % 2 are all 0.
            EXPECT_EQ(e.height % e.frames, 0) << name;
            if (name.find("knob") != std::string::npos) {
                // Knob frames are square: 4480 / 64 = 70, the frame count.
                EXPECT_EQ(e.height / e.width, e.frames) << name;
            }
        }
    }
    // Nothing else is embedded.
    std::set<std::string> table;
    for (size_t i = 0; i < brakmor::kEmbeddedResourceCount; ++i)
        table.insert(brakmor::kEmbeddedResources[i].name);
    // The set of every expected variant must equal the table exactly, so a stray or missing
    // resource fails here.
    EXPECT_EQ(table, names);
}

TEST(SkinResources, DarkTwinsHaveTheirLightTwinsSizeAtEveryScale)
{
    // The black light knob's dark twin is the white knob; the other pairs only add the "dm_"
    // prefix.
    const std::pair<const char*, const char*> twins[] = {{"background.png", "dm_background.png"},
                                                         {"piano_bg.png", "dm_piano_bg.png"},
                                                         {"knob_blue.png", "dm_knob_blue.png"},
                                                         {"knob_green.png", "dm_knob_green.png"},
                                                         {"knob_red.png", "dm_knob_red.png"},
                                                         {"knob_black.png", "dm_knob_white.png"}};
    for (const auto& [light, dark] : twins) {
        for (double s : kAllScales) {
            SCOPED_TRACE(variant(dark, s));
            EXPECT_EQ(pixelSize(variant(light, s)), pixelSize(variant(dark, s)));
        }
    }
}

TEST(SkinResources, ScaleVariantsLoadIntoOneBitmapAsTheEditorLoadsThem)
{
    for (const auto& [name, e] : inventory()) {
        SCOPED_TRACE(name);
        CBitmap bitmap{CResourceDescription(name)};
        ASSERT_TRUE(bitmap.isLoaded());
        for (double s : e.scales) {
            if (s == 1.0)
                continue;
            CBitmap v{CResourceDescription(variant(name, s))};
            auto image = v.getPlatformBitmap();
            ASSERT_TRUE(image);
            // The variant's scale comes from the ratio of its width to the base bitmap's width: a
            // 1.5x knob gives 96 / 64 = 1.5.
            image->setScaleFactor(image->getSize().x / bitmap.getWidth());
            EXPECT_TRUE(bitmap.addBitmap(image));
        }
        // The count includes the base bitmap, so it equals the number of listed scales, scale 1
        // among them.
        EXPECT_EQ(bitmap.getNumBitmaps(), e.scales.size());
    }
}

TEST(SkinResources, KnobFramesTurnFromMinimumToMaximum)
{
    // Frame 0 points 135 degrees left of the top, the last frame 135 degrees right: the first
    // frame's pointer lies bottom left, the last one's bottom right.
    auto image = IPlatformBitmap::createFromResource("knob_black.png");
    ASSERT_TRUE(image);
    // Samples a point 14 px from the centre (32,32) of a 64 px frame, with the angle measured
    // clockwise from the top. Frame f lies 64 * f rows down. For -135, a = -225 degrees, giving x
    // = lround(22.1) = 22 and y = lround(41.9) = 42: the bottom left.
    auto whiteAt = [&](int frame, double deg) {
        cairo_surface_t* s = image->getSurface();
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        double a = (deg - 90) * M_PI / 180;
        int x = int(std::lround(32 + 14 * std::cos(a)));
        int y = int(std::lround(32 + 14 * std::sin(a))) + 64 * frame;
        // Reads the native 32-bit cairo pixel, where bits 16-23 are red and 8-15 green; white here
        // means both exceed 200, and blue is not checked.
        uint32_t p = *reinterpret_cast<const uint32_t*>(d + y * stride + x * 4);
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200;
    };
    EXPECT_TRUE(whiteAt(0, -135));
    EXPECT_FALSE(whiteAt(0, 135));
    EXPECT_TRUE(whiteAt(69, 135));
    EXPECT_FALSE(whiteAt(69, -135));
    // Frame 35 of 0..69 should point at 270 * 35 / 69 - 135 = 1.96 degrees, nearly straight up, if
    // the angle grows evenly with the frame index.
    EXPECT_TRUE(whiteAt(69 / 2 + 1, 270.0 * 35 / 69 - 135));
}

// The module carries its images packed; each one unpacks to exactly the pixels a decode of
// the generator's PNG gives.
TEST(SkinResources, EveryEmbeddedImageUnpacksToThePixelsOfItsPNG)
{
    for (size_t i = 0; i < brakmor::kEmbeddedResourceCount; ++i) {
        const brakmor::EmbeddedResource& r = brakmor::kEmbeddedResources[i];
        auto packed = IPlatformBitmap::createFromResource(r.name);
        auto png = brakmor::test::artworkPNG(r.name);
        // Each resource is compared by size first, and by pixels only once the sizes agree.
        ASSERT_TRUE(packed && png) << r.name;
        ASSERT_EQ(packed->getSize(), png->getSize()) << r.name;
        EXPECT_TRUE(brakmor::test::samePixels(packed->getSurface(), png->getSurface())) << r.name;
    }
}

// A copy of a built-in image's bytes, served under a name of its own (one per test: the
// process keeps what it unpacked): its bands are unpacked by that test alone.
struct OwnCopy {
    // If the built-in name is missing, the bytes stay empty and the installed lookup refuses every
    // name. The lookup captures this object, so it must not outlive the copy; the destructor
    // uninstalls it.
    OwnCopy(const char* builtIn, std::string servedAs) : name(std::move(servedAs))
    {
        const brakmor::EmbeddedResource* r = brakmor::findEmbeddedResource(builtIn);
        if (r)
            bytes.assign(r->data(), r->data() + r->size());
        setResourceLookup([this](const std::string& asked, ResourceBytes& out) {
            if (asked != name || bytes.empty())
                return false;
            out.data = bytes.data();
            out.size = bytes.size();
            out.lasting = true;
            return true;
        });
    }
    ~OwnCopy() { setResourceLookup(nullptr); }
    std::string name;
    std::vector<uint8_t> bytes;
};

// A paint unpacks what it shows: one frame of a knob's strip, and each band once per process,
// for every bitmap of that resource.
TEST(SkinResources, APaintUnpacksOnlyTheFrameItShowsAndEachFrameOncePerProcess)
{
    OwnCopy copy("knob_blue_2x.png", "blue-copy.png");
    auto png = brakmor::test::artworkPNG("knob_blue_2x.png");
    ASSERT_TRUE(png);
    auto first = std::make_unique<CBitmap>(CResourceDescription("blue-copy.png"));
    // The 2x knob's frames are 128 pixels square, so a factor of 2 makes each cover 64 units.
    first->getPlatformBitmap()->setScaleFactor(2);
    // A 128 x 128 pixel target drawn at scale 2 holds exactly one 64-unit frame.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, 2, 2);
    const size_t before = unpackedBandCount();
    {
        CDrawContext context(cr, 2);
        // An offset of 64 * 5 units selects frame 5; the count must rise by exactly one band for
        // this draw.
        first->draw(&context, CRect(0, 0, 64, 64), CPoint(0, 64 * 5));
    }
    cairo_destroy(cr);
    EXPECT_EQ(unpackedBandCount(), before + 1);
    // What was painted is that frame, pixel for pixel.
    cairo_surface_flush(target);
    // Frame 5 starts 128 * 5 rows into the 2x strip, at 128 * 4 bytes a row. Both surfaces are 128
    // pixels wide, so their rows line up byte for byte.
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(target),
                          cairo_image_surface_get_data(png->getSurface()) + 128 * 5 * 128 * 4, 128 * 128 * 4),
              0);
    cairo_surface_t* shown = first->getPlatformBitmap()->getSurface(); // now whole
    EXPECT_TRUE(brakmor::test::samePixels(shown, png->getSurface()));

    // A second bitmap and a later one draw from the same pixels, unpacking nothing.
    auto second = std::make_unique<CBitmap>(CResourceDescription("blue-copy.png"));
    const size_t whole = unpackedBandCount();
    // The second bitmap gets the very same surface, so both share one set of pixels.
    EXPECT_EQ(second->getPlatformBitmap()->getSurface(), shown);
    first.reset();
    second.reset();
    CBitmap later{CResourceDescription("blue-copy.png")};
    // Even after both bitmaps are released, a new one finds the same surface and nothing more is
    // unpacked.
    EXPECT_EQ(later.getPlatformBitmap()->getSurface(), shown);
    EXPECT_EQ(unpackedBandCount(), whole);
    cairo_surface_destroy(target);
}

TEST(SkinResources, AFrameNotShownYetIsBlankAndABrokenBandStaysBlank)
{
    OwnCopy copy("knob_red.png", "red-copy.png");
    ASSERT_FALSE(copy.bytes.empty());
    // The strip's last frame loses its last byte, and the table its end: it cannot fill.
    copy.bytes.pop_back();
    const uint32_t end = uint32_t(copy.bytes.size());
    std::memcpy(&copy.bytes[PackedImage::kHeaderSize + 70 * 4], &end, 4);
    auto image = IPlatformBitmap::createFromResource("red-copy.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), CPoint(64, 4480));
    auto png = brakmor::test::artworkPNG("knob_red.png");
    // Asks only for rows 192-255, which is frame 3, so only that frame's band is unpacked.
    cairo_surface_t* s = image->getSurfaceRows(64 * 3, 64 * 4);
    EXPECT_TRUE(brakmor::test::sameRows(s, png->getSurface(), 64 * 3, 64 * 4));
    auto blank = [&](int frame) {
        // Frame f starts f * 64 * 64 * 4 bytes in, taking the 64 px rows as 256 bytes with no
        // padding.
        const unsigned char* d = cairo_image_surface_get_data(s) + size_t(frame) * 64 * 64 * 4;
        return std::all_of(d, d + 64 * 64 * 4, [](unsigned char b) { return b == 0; });
    };
    EXPECT_TRUE(blank(4)) << "a frame no paint asked for";
    // Asking for the whole surface unpacks every remaining band, so frame 4 fills while the broken
    // frame 69 stays zero.
    image->getSurface();
    EXPECT_FALSE(blank(4));
    EXPECT_TRUE(blank(69)) << "the broken frame";
    // Rows 0 to 64 * 69 cover every frame except the broken last one, and all of them must match
    // the PNG.
    EXPECT_TRUE(brakmor::test::sameRows(s, png->getSurface(), 0, 64 * 69));
}

} // namespace
