#pragma once
// Codes an image as the module carries it (PackedImage.h).
#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace brakmor::artwork {

// The image surface's pixels (ARGB32 or RGB24) in bands of bandRows rows; empty for any
// other surface.
std::vector<uint8_t> packImage(cairo_surface_t* image, int bandRows);

} // namespace brakmor::artwork
