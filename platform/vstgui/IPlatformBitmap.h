#pragma once
// One decoded image of a bitmap, at its own scale (1, 1.5, 2, ...).
#include "CPoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class IPlatformBitmap {
public:
    virtual ~IPlatformBitmap() = default;
    // Size in pixels of the image itself.
    virtual CPoint getSize() const = 0;
    virtual double getScaleFactor() const = 0;
    virtual void setScaleFactor(double factor) = 0;
    // The image as a cairo surface (ARGB32); borrowed.
    virtual cairo_surface_t* getSurface() const = 0;

    // Decodes PNG bytes; null when they are no readable PNG.
    static std::shared_ptr<IPlatformBitmap> createFromPNG(const uint8_t* data, size_t size);
    // The named resource of the module (see setResourceLookup); null when missing or unreadable.
    static std::shared_ptr<IPlatformBitmap> createFromResource(const std::string& name);
};

using PlatformBitmapPtr = std::shared_ptr<IPlatformBitmap>;

// How many built-in images the process holds decoded (or is decoding); they are shared by
// every bitmap, on any thread, and kept for the life of the module.
size_t decodedImageCount();

// Decodes the built-in images among these on helper threads, in the order given, so that a
// first paint finds most of them ready; a paint that needs one still being decoded waits for
// it. The destructor waits for the helpers.
class DecodeAhead {
public:
    explicit DecodeAhead(const std::vector<PlatformBitmapPtr>& images);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    struct Job;

private:
    std::shared_ptr<std::vector<Job>> jobs;
    std::vector<std::thread> helpers;
};

} // namespace VSTGUI
