// Images of bitmaps as cairo surfaces, decoded from PNG bytes.
#include "IPlatformBitmap.h"
#include "ResourceLookup.h"

#include <cairo.h>
#include <cstring>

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

// A built-in image decoded the first time it is drawn: most of the skin's larger variants
// are never drawn at the size a window has, and decoding them all made opening slow.
class DeferredBitmap : public ScaledImage {
public:
    DeferredBitmap(const uint8_t* pngData, size_t pngSize, int w, int h)
        : data(pngData), size(pngSize), width(w), height(h)
    {
    }
    ~DeferredBitmap() override
    {
        if (surface)
            cairo_surface_destroy(surface);
    }

    CPoint getSize() const override { return CPoint(width, height); }
    cairo_surface_t* getSurface() const override;

private:
    const uint8_t* data;
    size_t size;
    int width;
    int height;
    mutable cairo_surface_t* surface = nullptr;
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

// Width and height from the PNG header, when it is one and its size is plausible.
bool pngHeaderSize(const uint8_t* data, size_t size, int& w, int& h)
{
    static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!data || size < 24 || std::memcmp(data, kStart, sizeof kStart) != 0)
        return false;
    auto be32 = [&](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
               uint32_t(data[at + 3]);
    };
    const uint32_t pw = be32(16), ph = be32(20);
    constexpr uint32_t kLargest = 16384;
    if (pw == 0 || ph == 0 || pw > kLargest || ph > kLargest)
        return false;
    w = int(pw);
    h = int(ph);
    return true;
}

} // namespace

cairo_surface_t* DeferredBitmap::getSurface() const
{
    if (!surface) {
        surface = decodePNG(data, size);
        if (!surface || cairo_image_surface_get_width(surface) != width ||
            cairo_image_surface_get_height(surface) != height) {
            // Whatever went wrong, the image keeps the size it announced and shows nothing.
            if (surface)
                cairo_surface_destroy(surface);
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        }
    }
    return surface;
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
    int w = 0, h = 0;
    if (bytes.lasting && pngHeaderSize(bytes.data, bytes.size, w, h))
        return std::make_shared<DeferredBitmap>(bytes.data, bytes.size, w, h);
    return createFromPNG(bytes.data, bytes.size);
}

} // namespace VSTGUI
