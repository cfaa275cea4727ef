/*
 * Holds one picture as platform images at several scale factors and draws the one that suits a
 * context. The first image sets the bitmap's size: its pixel size divided by its own scale.
 * addBitmap admits later images only if they match that size and bring a scale not yet present.
 * draw picks an image with getBestPlatformBitmapForScaleFactor, clips to the destination, maps the
 * image's pixels back to view pixels and paints them with the caller's and the context's alpha.
 */
#include "CBitmap.h"

#include "CDrawContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace VSTGUI {

CBitmap::CBitmap(const CResourceDescription& desc) : resourceDesc(desc)
{
    // A resource that does not load leaves the list empty, so isLoaded() is false and the size is
    // 0 by 0.
    if (auto image = IPlatformBitmap::createFromResource(desc.getName()))
        bitmaps.push_back(image);
}

CBitmap::CBitmap(const PlatformBitmapPtr& bitmap)
{
    if (bitmap)
        bitmaps.push_back(bitmap);
}

CBitmap::~CBitmap() = default;

CCoord CBitmap::getWidth() const
{
    // Size in view pixels: an image 200 pixels wide at scale 2 gives a width of 100.
    return bitmaps.empty() ? 0 : bitmaps.front()->getSize().x / bitmaps.front()->getScaleFactor();
}

CCoord CBitmap::getHeight() const
{
    return bitmaps.empty() ? 0 : bitmaps.front()->getSize().y / bitmaps.front()->getScaleFactor();
}

PlatformBitmapPtr CBitmap::getPlatformBitmap() const
{
    return bitmaps.empty() ? nullptr : bitmaps.front();
}

bool CBitmap::addBitmap(const PlatformBitmapPtr& bitmap)
{
    // The negated test also refuses a NaN scale, since NaN > 0 is false.
    if (!bitmap || !(bitmap->getScaleFactor() > 0))
        return false;
    if (bitmaps.empty()) {
        bitmaps.push_back(bitmap);
        return true;
    }
    double s = bitmap->getScaleFactor();
    CPoint size = bitmap->getSize();
    const double tolerance = 0.01;
    // Example: with a 100x50 bitmap, a 200x100 image at scale 2 fits (200/2 = 100), but one that
    // is 201 pixels wide is refused (100.5 is off by more than 0.01).
    if (std::abs(size.x / s - getWidth()) > tolerance || std::abs(size.y / s - getHeight()) > tolerance)
        return false;
    // A scale within 1e-6 of one already held counts as the same scale.
    for (const auto& b : bitmaps)
        if (std::abs(b->getScaleFactor() - s) < 1e-6)
            return false;
    bitmaps.push_back(bitmap);
    return true;
}

PlatformBitmapPtr CBitmap::getBestPlatformBitmapForScaleFactor(double scaleFactor) const
{
    PlatformBitmapPtr best;
    PlatformBitmapPtr largest;
    for (const auto& b : bitmaps) {
        double s = b->getScaleFactor();
        // With images at 1 and 2: factor 1 picks 1, factor 1.5 picks 2, and factor 3 finds no
        // image large enough, so the largest (2) is returned.
        if (s >= scaleFactor - 1e-6 && (!best || s < best->getScaleFactor()))
            best = b;
        if (!largest || s > largest->getScaleFactor())
            largest = b;
    }
    return best ? best : largest;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (!context)
        return;
    PlatformBitmapPtr image = getBestPlatformBitmapForScaleFactor(context->getScaleFactor());
    // Nothing is drawn with no image or a zero-sized destination.
    if (!image || rect.isEmpty())
        return;
    cairo_t* cr = context->getCairo();
    double s = image->getScaleFactor();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    // The image's pixels at its own scale: offsets stay in pixels of the 1x image.
    cairo_translate(cr, rect.left - offset.x, rect.top - offset.y);
    cairo_scale(cr, 1 / s, 1 / s);
    // The image's rows the rectangle shows, and as far again as a smoothing filter reaches.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Exact only when one image pixel lands on one device pixel at a whole-pixel offset; then no
    // filtering reaches past the visible rows.
    const bool pixelExact = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
                            m.y0 == std::floor(m.y0);
    // Example: a 2x image in a 1x context gives a matrix scale of 0.5, so the reach is ceil(2 /
    // 0.5) + 2 = 6 rows on each side.
    const double reach = pixelExact ? 0 : std::ceil(2 / std::max(std::min(std::abs(m.xx), std::abs(m.yy)), 0.01)) + 2;
    // Row bounds in the image's own pixels: the offset and height are in view pixels, hence the
    // factor s.
    const double top = offset.y * s - reach;
    const double bottom = (offset.y + rect.getHeight()) * s + reach;
    cairo_set_source_surface(cr, image->getSurfaceRows(top, bottom), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The caller's alpha is clamped to 0..1, then multiplied by the context's alpha.
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.f, 1.f) * context->getGlobalAlpha());
    cairo_restore(cr);
}

} // namespace VSTGUI
