// Images of bitmaps as cairo surfaces: decoded from PNG bytes, or unpacked from the module's
// own packed images.
#include "IPlatformBitmap.h"
#include "PackedImage.h"
#include "ResourceLookup.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace VSTGUI {

namespace {

// The scale an image is drawn at, set by whoever adds it to a bitmap.
class ScaledImage : public IPlatformBitmap {
public:
    double getScaleFactor() const override { return scale; }
    void setScaleFactor(double factor) override
    {
        if (factor > 0)
            scale = factor;
    }

private:
    double scale = 1.0;
};

class CairoBitmap : public ScaledImage {
public:
    explicit CairoBitmap(cairo_surface_t* s) : surface(s) {}
    ~CairoBitmap() override { cairo_surface_destroy(surface); }

    CPoint getSize() const override
    {
        return CPoint(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    }
    cairo_surface_t* getSurface() const override { return surface; }

private:
    cairo_surface_t* surface;
};

struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* c = static_cast<ReadCursor*>(closure);
    if (length > c->size - c->pos)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, c->data + c->pos, length);
    c->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Null when the bytes are no readable PNG.
cairo_surface_t* decodePNG(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return nullptr;
    ReadCursor cursor{data, size, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &cursor);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0 ||
        cairo_image_surface_get_height(s) <= 0) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// Unpacked built-in images, once per process, band by band, whichever thread asks first.
// Kept until the module is unloaded: reopening an editor, or a second instance, draws
// without unpacking. A bitmap takes its own reference, so an image outlives the table while
// it is shown. Editors of several threads draw one image at once: each band is rows of its
// own, written once before any paint that shows it reads it; cairo counts its references
// atomically and wraps the pixels anew for each draw.
class UnpackedImages {
public:
    struct Entry {
        std::once_flag made;
        cairo_surface_t* surface = nullptr;
        // None when cairo could not make the surface or its rows are not packed tight: the
        // image then stays blank.
        std::unique_ptr<std::once_flag[]> bands;
    };

    static UnpackedImages& get()
    {
        static UnpackedImages images;
        return images;
    }
    UnpackedImages(const UnpackedImages&) = delete;
    UnpackedImages& operator=(const UnpackedImages&) = delete;

    // The image's entry, its surface made (blank until its bands are unpacked).
    Entry& entry(const std::string& name, const PackedImage& packed)
    {
        Entry* e = nullptr;
        {
            const std::lock_guard<std::mutex> hold(tableLock);
            e = &table[Key{name, packed.data}];
        }
        std::call_once(e->made, [&] {
            e->surface = cairo_image_surface_create(packed.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                    packed.width, packed.height);
            if (cairo_image_surface_get_stride(e->surface) == packed.width * 4)
                e->bands = std::make_unique<std::once_flag[]>(size_t(packed.bandCount));
            // Once, before any thread reads it: cairo takes a surface it made and nobody drew on
            // for blank, and would skip painting it. Its pixels are written behind its back.
            cairo_surface_mark_dirty(e->surface);
        });
        return *e;
    }

    // Unpacks the bands of rows [top, bottom) not unpacked yet; two threads asking for one band
    // unpack it once, and others are not held up.
    void unpack(Entry& e, const PackedImage& packed, int top, int bottom)
    {
        if (!e.bands || bottom <= top)
            return;
        // A surface's pixels as cairo made them, rows one after another.
        auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(e.surface));
        const int first = std::clamp(top, 0, packed.height - 1) / packed.bandRows;
        const int last = std::clamp(bottom - 1, 0, packed.height - 1) / packed.bandRows;
        for (int band = first; band <= last; ++band)
            std::call_once(e.bands[size_t(band)], [&] {
                packed.unpackBand(band, pixels); // a band that does not unpack stays blank
                unpacked.fetch_add(1, std::memory_order_relaxed);
            });
    }

    size_t count() const { return unpacked.load(std::memory_order_relaxed); }

private:
    UnpackedImages() = default;
    ~UnpackedImages()
    {
        for (auto& [key, e] : table)
            if (e.surface)
                cairo_surface_destroy(e.surface);
    }

    // The bytes' address as well: a resource lookup set by a test may give other bytes under a
    // name the built-in table has.
    using Key = std::pair<std::string, const uint8_t*>;
    std::mutex tableLock;
    std::map<Key, Entry> table; // entries never move, so callers keep them outside the lock
    std::atomic<size_t> unpacked{0};
};

// A built-in image unpacked band by band as paints show its rows: of a knob's strip of 70
// frames a paint shows one. The pixels are shared by every bitmap of the process that shows
// the same resource.
class PackedBitmap : public ScaledImage {
public:
    PackedBitmap(std::string resourceName, const PackedImage& packedImage)
        : name(std::move(resourceName)), packed(packedImage)
    {
    }
    ~PackedBitmap() override
    {
        if (surface)
            cairo_surface_destroy(surface);
    }

    CPoint getSize() const override { return CPoint(packed.width, packed.height); }
    cairo_surface_t* getSurface() const override { return getSurfaceRows(0, packed.height); }
    cairo_surface_t* getSurfaceRows(double top, double bottom) const override
    {
        if (!entry) {
            entry = &UnpackedImages::get().entry(name, packed);
            surface = cairo_surface_reference(entry->surface);
        }
        // Within the image whatever the caller's arithmetic gave (fmin and fmax drop a NaN).
        const double h = packed.height;
        const int from = int(std::floor(std::fmax(0.0, std::fmin(top, h))));
        const int to = int(std::ceil(std::fmax(0.0, std::fmin(bottom, h))));
        UnpackedImages::get().unpack(*entry, packed, from, to);
        return surface;
    }

private:
    std::string name;
    PackedImage packed;
    mutable UnpackedImages::Entry* entry = nullptr;
    mutable cairo_surface_t* surface = nullptr;
};

} // namespace

size_t unpackedBandCount()
{
    return UnpackedImages::get().count();
}

std::shared_ptr<IPlatformBitmap> IPlatformBitmap::createFromPNG(const uint8_t* data, size_t size)
{
    cairo_surface_t* s = decodePNG(data, size);
    return s ? std::make_shared<CairoBitmap>(s) : nullptr;
}

std::shared_ptr<IPlatformBitmap> IPlatformBitmap::createFromResource(const std::string& name)
{
    ResourceBytes bytes;
    if (!findResourceBytes(name, bytes))
        return nullptr;
    PackedImage packed;
    if (!packed.parse(bytes.data, bytes.size))
        return createFromPNG(bytes.data, bytes.size);
    // Packed bytes are read as paints need them: only where they last.
    return bytes.lasting ? std::make_shared<PackedBitmap>(name, packed) : nullptr;
}

} // namespace VSTGUI
