/*
 * Paints small test images with cairo into PNG bytes, and serves a map of such images by name to
 * the GUI layer's resource lookup for as long as a TestResources object lives.
 */
#include "TestImages.h"

#include <cairo.h>

namespace brakmor::test {

std::vector<uint8_t> makePNG(int w, int h, const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    // The context can go before the write: the surface still holds the painting until it is
    // destroyed below.
    cairo_destroy(cr);
    std::vector<uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

TestResources::TestResources(std::map<std::string, std::vector<uint8_t>> i) : images(std::move(i))
{
    // The lookup captures this, so it is valid only while the object lives; the destructor clears
    // it. The bytes it hands out point into the stored vectors.
    VSTGUI::setResourceLookup([this](const std::string& name, VSTGUI::ResourceBytes& bytes) {
        auto it = images.find(name);
        if (it == images.end())
            return false;
        bytes.data = it->second.data();
        bytes.size = it->second.size();
        return true;
    });
}

TestResources::~TestResources()
{
    VSTGUI::setResourceLookup(nullptr);
}

} // namespace brakmor::test
