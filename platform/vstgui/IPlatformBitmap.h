#pragma once
// One decoded image of a bitmap, at its own scale (1, 1.5, 2, ...).
#include "CPoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class IPlatformBitmap {
public:
    virtual ~IPlatformBitmap() = default;
    // Size in pixels of the image itself.
    virtual CPoint getSize() const = 0;
    virtual double getScaleFactor() const = 0;
    virtual void setScaleFactor(double factor) = 0;
    // The image as a cairo surface (ARGB32 or RGB24); borrowed.
    virtual cairo_surface_t* getSurface() const = 0;
    // The same surface with at least rows [top, bottom) of the image in place: a paint that
    // shows part of an image need not wait for the rest.
    virtual cairo_surface_t* getSurfaceRows(double top, double bottom) const { return getSurface(); }

    // Decodes PNG bytes; null when they are no readable PNG.
    static std::shared_ptr<IPlatformBitmap> createFromPNG(const uint8_t* data, size_t size);
    // The named resource of the module (see setResourceLookup); null when missing or unreadable.
    static std::shared_ptr<IPlatformBitmap> createFromResource(const std::string& name);
};

using PlatformBitmapPtr = std::shared_ptr<IPlatformBitmap>;

// How many bands of built-in images the process has unpacked; they are shared by every
// bitmap, on any thread, and kept for the life of the module.
size_t unpackedBandCount();

} // namespace VSTGUI
