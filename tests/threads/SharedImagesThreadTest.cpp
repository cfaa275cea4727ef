// Editors on different host threads draw from the one table of unpacked skin images: each
// image is unpacked once whichever thread asks first, and every thread sees all of its pixels.
#include "ArtworkReference.h"
#include "CBitmap.h"
#include "CDrawContext.h"
#include "ResourceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VSTGUI;

namespace {

double stressSeconds()
{
    if (const char* s = std::getenv("BRAKMOR_STRESS_SECONDS"))
        return std::max(0.05, std::atof(s));
    return 0.5;
}

TEST(SharedImagesThreads, EditorThreadsDecodeEachImageOnceAndSeeItWhole)
{
    // The small images: enough of them to race on, few enough for a sanitizer build.
    std::vector<const brakmor::EmbeddedResource*> resources;
    for (size_t i = 0; i < brakmor::kEmbeddedResourceCount && resources.size() < 24; ++i)
        if (brakmor::kEmbeddedResources[i].size() < 20000)
            resources.push_back(&brakmor::kEmbeddedResources[i]);
    ASSERT_GE(resources.size(), 4u);

    constexpr int kThreads = 3;
    std::atomic<bool> go{false};
    std::atomic<int> faults{0};
    std::vector<std::vector<cairo_surface_t*>> seen(kThreads);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            int round = 0;
            do {
                // Each thread walks the images in an order of its own, drawing each one as an
                // editor would: a fresh bitmap, its surface painted onto a window's image.
                for (size_t k = 0; k < resources.size(); ++k) {
                    const size_t n = resources.size();
                    const size_t i = ((t % 2 ? n - 1 - k : k) + size_t(5 * t + round)) % n;
                    CBitmap bitmap{CResourceDescription(resources[i]->name)};
                    const PlatformBitmapPtr image = bitmap.getPlatformBitmap();
                    if (!image) {
                        ++faults;
                        continue;
                    }
                    cairo_surface_t* s = image->getSurface();
                    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
                    cairo_t* cr = cairo_create(window);
                    cairo_set_source_surface(cr, s, 0, 0);
                    cairo_paint(cr);
                    cairo_destroy(cr);
                    cairo_surface_destroy(window);
                    if (round == 0)
                        seen[size_t(t)].push_back(s);
                }
                ++round;
            } while (std::chrono::steady_clock::now() < until);
        });
    go = true;
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(faults.load(), 0);

    // One surface per image, whichever thread decoded it, with every pixel in place.
    for (size_t i = 0; i < resources.size(); ++i) {
        CBitmap bitmap{CResourceDescription(resources[i]->name)};
        cairo_surface_t* s = bitmap.getPlatformBitmap()->getSurface();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_TRUE(std::find(seen[size_t(t)].begin(), seen[size_t(t)].end(), s) != seen[size_t(t)].end())
                << resources[i]->name << " decoded again for thread " << t;
        auto png = brakmor::test::artworkPNG(resources[i]->name);
        ASSERT_TRUE(png) << resources[i]->name;
        EXPECT_TRUE(brakmor::test::samePixels(s, png->getSurface())) << resources[i]->name;
    }
}

// Two editors painting knobs at once on two threads: each paint unpacks only the frames it
// shows, while the other thread unpacks other frames of the same strips, or the same ones.
TEST(SharedImagesThreads, TwoEditorThreadsUnpackFramesOfTheSameStripsAtOnce)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < brakmor::kEmbeddedResourceCount; ++i)
        if (std::strstr(brakmor::kEmbeddedResources[i].name, "knob_"))
            names.emplace_back(brakmor::kEmbeddedResources[i].name);
    ASSERT_GE(names.size(), 8u);
    std::map<std::string, PlatformBitmapPtr> pngs;
    for (const std::string& name : names)
        pngs[name] = brakmor::test::artworkPNG(name);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    std::atomic<int> wrong{0};
    auto editorThread = [&](int stepFrames) {
        cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
        int frame = 0;
        do {
            for (const std::string& name : names) {
                CBitmap bitmap{CResourceDescription(name.c_str())};
                const PlatformBitmapPtr image = bitmap.getPlatformBitmap();
                const double width = image->getSize().x;
                image->setScaleFactor(width / 64);
                frame = (frame + stepFrames) % 70;
                cairo_t* cr = cairo_create(window);
                {
                    CDrawContext context(cr, 1);
                    bitmap.draw(&context, CRect(0, 0, 64, 64), CPoint(0, 64 * frame));
                }
                cairo_destroy(cr);
                // The frame shown is whole, as the PNG has it.
                const int top = int(width) * frame;
                if (!brakmor::test::sameRows(image->getSurfaceRows(top, top + width), pngs.at(name)->getSurface(), top,
                                             top + int(width)))
                    ++wrong;
            }
        } while (std::chrono::steady_clock::now() < until);
        cairo_surface_destroy(window);
    };
    std::thread other(editorThread, 7);
    editorThread(3);
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
