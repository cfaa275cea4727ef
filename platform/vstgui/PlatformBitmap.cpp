// Images of bitmaps as cairo surfaces, decoded from PNG bytes.
#include "IPlatformBitmap.h"
#include "ResourceLookup.h"

#include <cairo.h>
#include <cstring>

namespace VSTGUI {

namespace {

class CairoBitmap : public IPlatformBitmap {
public:
    explicit CairoBitmap(cairo_surface_t* s) : surface(s) {}
    ~CairoBitmap() override { cairo_surface_destroy(surface); }

    CPoint getSize() const override
    {
        return CPoint(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    }
    double getScaleFactor() const override { return scale; }
    void setScaleFactor(double factor) override
    {
        if (factor > 0)
            scale = factor;
    }
    cairo_surface_t* getSurface() const override { return surface; }

private:
    cairo_surface_t* surface;
    double scale = 1.0;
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

} // namespace

std::shared_ptr<IPlatformBitmap> IPlatformBitmap::createFromPNG(const uint8_t* data, size_t size)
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
    return std::make_shared<CairoBitmap>(s);
}

std::shared_ptr<IPlatformBitmap> IPlatformBitmap::createFromResource(const std::string& name)
{
    ResourceBytes bytes;
    if (!findResourceBytes(name, bytes))
        return nullptr;
    return createFromPNG(bytes.data, bytes.size);
}

} // namespace VSTGUI
