// The embedded resource table holds every skin bitmap at the sizes, scales and frame counts
// the editor expects, with dark twins the size of their light twins.
#include "CBitmap.h"
#include "ResourceLookup.h"
#include "ResourceTable.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace VSTGUI;

namespace {

struct Expected {
    int width;
    int height;
    int frames;
    std::vector<double> scales;
};

const std::vector<double> kAllScales{1.0, 1.5, 2.0};

std::map<std::string, Expected> inventory()
{
    std::map<std::string, Expected> m;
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
    add("checkmark.png", 24, 24, 1, {1.0});
    add("midi-icon.png", 32, 32, 1, {1.0});
    add("nkslogo.png", 120, 36, 1, {1.0});
    add("LOGO.QV.41x41.orange.png", 41, 41, 1, {1.0, 2.0});
    return m;
}

std::string variant(const std::string& name, double scale)
{
    if (scale == 1.0)
        return name;
    size_t dot = name.rfind('.');
    return name.substr(0, dot) + (scale == 1.5 ? "_1.5x" : "_2x") + name.substr(dot);
}

CPoint pixelSize(const std::string& name)
{
    const brakmor::EmbeddedResource* r = brakmor::findEmbeddedResource(name);
    if (!r)
        return CPoint(-1, -1);
    auto image = IPlatformBitmap::createFromPNG(r->data(), r->size());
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
            EXPECT_EQ(pixelSize(n), CPoint(std::round(e.width * s), std::round(e.height * s)));
        }
        // A strip of square frames (or the keys' two frames) divides exactly.
        if (e.frames > 1) {
            EXPECT_EQ(e.height % e.frames, 0) << name;
            if (name.find("knob") != std::string::npos) {
                EXPECT_EQ(e.height / e.width, e.frames) << name;
            }
        }
    }
    // Nothing else is embedded.
    std::set<std::string> table;
    for (size_t i = 0; i < brakmor::kEmbeddedResourceCount; ++i)
        table.insert(brakmor::kEmbeddedResources[i].name);
    EXPECT_EQ(table, names);
}

TEST(SkinResources, DarkTwinsHaveTheirLightTwinsSizeAtEveryScale)
{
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
            image->setScaleFactor(image->getSize().x / bitmap.getWidth());
            EXPECT_TRUE(bitmap.addBitmap(image));
        }
        EXPECT_EQ(bitmap.getNumBitmaps(), e.scales.size());
    }
}

TEST(SkinResources, KnobFramesTurnFromMinimumToMaximum)
{
    // Frame 0 points 135 degrees left of the top, the last frame 135 degrees right: the first
    // frame's pointer lies bottom left, the last one's bottom right.
    const brakmor::EmbeddedResource* r = brakmor::findEmbeddedResource("knob_black.png");
    ASSERT_NE(r, nullptr);
    auto image = IPlatformBitmap::createFromPNG(r->data(), r->size());
    ASSERT_TRUE(image);
    auto whiteAt = [&](int frame, double deg) {
        cairo_surface_t* s = image->getSurface();
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        double a = (deg - 90) * M_PI / 180;
        int x = int(std::lround(32 + 14 * std::cos(a)));
        int y = int(std::lround(32 + 14 * std::sin(a))) + 64 * frame;
        uint32_t p = *reinterpret_cast<const uint32_t*>(d + y * stride + x * 4);
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200;
    };
    EXPECT_TRUE(whiteAt(0, -135));
    EXPECT_FALSE(whiteAt(0, 135));
    EXPECT_TRUE(whiteAt(69, 135));
    EXPECT_FALSE(whiteAt(69, -135));
    EXPECT_TRUE(whiteAt(69 / 2 + 1, 270.0 * 35 / 69 - 135));
}

// Built-in images are decoded when first drawn; until then their size comes from the PNG
// header, and the pixels must be those of a decode at load.
TEST(SkinResources, DeferredImagesMatchAnImmediateDecode)
{
    for (size_t i = 0; i < brakmor::kEmbeddedResourceCount; ++i) {
        const brakmor::EmbeddedResource& r = brakmor::kEmbeddedResources[i];
        auto deferred = IPlatformBitmap::createFromResource(r.name);
        auto eager = IPlatformBitmap::createFromPNG(r.data(), r.size());
        ASSERT_TRUE(deferred && eager) << r.name;
        ASSERT_EQ(deferred->getSize(), eager->getSize()) << r.name;
        cairo_surface_t* a = deferred->getSurface();
        cairo_surface_t* b = eager->getSurface();
        ASSERT_EQ(cairo_image_surface_get_stride(a), cairo_image_surface_get_stride(b)) << r.name;
        const size_t bytes = size_t(cairo_image_surface_get_stride(a)) * size_t(cairo_image_surface_get_height(a));
        EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes), 0) << r.name;
    }
}

// Every bitmap of a resource, in any editor, draws from one decoded image that stays for the
// process: a second editor, or a reopened one, decodes nothing.
TEST(SkinResources, ABuiltInImageIsDecodedOncePerProcess)
{
    const brakmor::EmbeddedResource& r = brakmor::kEmbeddedResources[0];
    auto eager = IPlatformBitmap::createFromPNG(r.data(), r.size());
    ASSERT_TRUE(eager);
    auto first = std::make_unique<CBitmap>(CResourceDescription(r.name));
    auto second = std::make_unique<CBitmap>(CResourceDescription(r.name));
    cairo_surface_t* shown = first->getPlatformBitmap()->getSurface();
    const size_t decoded = decodedImageCount();
    EXPECT_EQ(second->getPlatformBitmap()->getSurface(), shown);
    first.reset();
    second.reset();
    // Both gone: the image is kept all the same.
    CBitmap later{CResourceDescription(r.name)};
    cairo_surface_t* again = later.getPlatformBitmap()->getSurface();
    EXPECT_EQ(again, shown);
    EXPECT_EQ(decodedImageCount(), decoded);
    cairo_surface_t* b = eager->getSurface();
    const size_t bytes = size_t(cairo_image_surface_get_stride(b)) * size_t(cairo_image_surface_get_height(b));
    ASSERT_EQ(cairo_image_surface_get_stride(again), cairo_image_surface_get_stride(b));
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(again), cairo_image_surface_get_data(b), bytes), 0);
}

TEST(SkinResources, ADeferredImageThatFailsToDecodeKeepsItsSizeAndShowsNothing)
{
    // A PNG header announcing 8 x 4 pixels, then no image data.
    static const uint8_t broken[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                     0,    0,   8,   0,   0,    0,    4,    8,    6, 0, 0, 0,  0,   0,   0,   0};
    setResourceLookup([](const std::string& name, ResourceBytes& bytes) {
        if (name != "broken.png")
            return false;
        bytes.data = broken;
        bytes.size = sizeof broken;
        bytes.lasting = true;
        return true;
    });
    auto image = IPlatformBitmap::createFromResource("broken.png");
    setResourceLookup(nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), CPoint(8, 4));
    cairo_surface_t* s = image->getSurface();
    ASSERT_EQ(cairo_image_surface_get_width(s), 8);
    ASSERT_EQ(cairo_image_surface_get_height(s), 4);
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8 * 4; ++x)
            EXPECT_EQ(d[y * cairo_image_surface_get_stride(s) + x], 0);
}

} // namespace
