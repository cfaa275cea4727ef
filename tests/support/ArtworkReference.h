#pragma once
// The artwork generator's PNG of a skin image, decoded: the pixels the editor must show for
// that image, whatever form the module carries it in.
#include "IPlatformBitmap.h"

#include <cairo.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brakmor::test {

inline VSTGUI::PlatformBitmapPtr artworkPNG(const std::string& name)
{
    std::ifstream in(std::string(BRAKMOR_ART_DIR) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return VSTGUI::IPlatformBitmap::createFromPNG(bytes.data(), bytes.size());
}

// Same format, size and pixels in rows [top, bottom).
inline bool sameRows(cairo_surface_t* a, cairo_surface_t* b, int top, int bottom)
{
    if (!a || !b || cairo_image_surface_get_format(a) != cairo_image_surface_get_format(b) ||
        cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b) ||
        cairo_image_surface_get_height(a) != cairo_image_surface_get_height(b) ||
        cairo_image_surface_get_stride(a) != cairo_image_surface_get_stride(b))
        return false;
    const size_t stride = size_t(cairo_image_surface_get_stride(a));
    return std::memcmp(cairo_image_surface_get_data(a) + size_t(top) * stride,
                       cairo_image_surface_get_data(b) + size_t(top) * stride, size_t(bottom - top) * stride) == 0;
}

inline bool samePixels(cairo_surface_t* a, cairo_surface_t* b)
{
    return a && b && sameRows(a, b, 0, cairo_image_surface_get_height(a));
}

} // namespace brakmor::test
