// Editors on different host threads draw from the one table of decoded skin images: each
// image is decoded once whichever thread asks first, and every thread sees all of its pixels.
#include "CBitmap.h"
#include "ResourceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

// Bytes of the decoded image, from the table and from a decode of its own.
bool sameAsOwnDecode(cairo_surface_t* shared, const brakmor::EmbeddedResource& r)
{
    auto own = IPlatformBitmap::createFromPNG(r.data(), r.size());
    if (!own)
        return false;
    cairo_surface_t* s = own->getSurface();
    if (cairo_image_surface_get_stride(s) != cairo_image_surface_get_stride(shared) ||
        cairo_image_surface_get_height(s) != cairo_image_surface_get_height(shared))
        return false;
    const size_t bytes = size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s));
    return std::memcmp(cairo_image_surface_get_data(s), cairo_image_surface_get_data(shared), bytes) == 0;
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
        EXPECT_TRUE(sameAsOwnDecode(s, *resources[i])) << resources[i]->name;
    }
}

// Two editors opening at once on two threads: each starts helpers decoding its images and
// paints them straight away, waiting for whatever a helper is still decoding.
TEST(SharedImagesThreads, DecodingAheadWhilePaintingOnTwoEditorThreads)
{
    // Larger images than above, so that most are not decoded yet.
    std::vector<std::string> names;
    for (size_t i = 0; i < brakmor::kEmbeddedResourceCount && names.size() < 24; ++i)
        if (brakmor::kEmbeddedResources[i].size() >= 20000 && brakmor::kEmbeddedResources[i].size() < 150000)
            names.emplace_back(brakmor::kEmbeddedResources[i].name);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    std::atomic<int> blank{0};
    auto editorThread = [&](bool backwards) {
        do {
            std::vector<std::unique_ptr<CBitmap>> bitmaps;
            std::vector<PlatformBitmapPtr> images;
            for (size_t k = 0; k < names.size(); ++k) {
                const std::string& name = names[backwards ? names.size() - 1 - k : k];
                bitmaps.push_back(std::make_unique<CBitmap>(CResourceDescription(name.c_str())));
                images.push_back(bitmaps.back()->getPlatformBitmap());
            }
            DecodeAhead ahead(images);
            for (const PlatformBitmapPtr& image : images)
                if (cairo_image_surface_get_width(image->getSurface()) != int(image->getSize().x))
                    ++blank;
        } while (std::chrono::steady_clock::now() < until);
    };
    std::thread other(editorThread, true);
    editorThread(false);
    other.join();
    EXPECT_EQ(blank.load(), 0);
}

} // namespace
