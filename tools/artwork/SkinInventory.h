#pragma once
// Every bitmap of the skin: name, size at 1x, the scales it is drawn at, and its painter.
#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace brakmor::artwork {

// Draws one image in its 1x coordinates (the context is already scaled).
using Painter = std::function<void(cairo_t* cr, double width, double height)>;

struct SkinImage {
    std::string name; // "background.png"
    int width;        // 1x size
    int height;
    std::vector<double> scales;
    Painter paint;
};

std::vector<SkinImage> skinInventory();

// "background.png" at 1.5 gives "background_1.5x.png"; at 1 the name itself.
std::string variantName(const std::string& name, double scale);

} // namespace brakmor::artwork
