/*
 * Small drawing helpers: a rounded rectangle drawn through a temporary graphics path that is
 * released after drawing, and a filled triangle.
 */
#include "DrawHelpers.h"

using namespace VSTGUI;

namespace drawhelpers {

void roundRect(CDrawContext* context, const CRect& rect, CCoord radius, CDrawContext::PathDrawMode mode)
{
    CGraphicsPath* path = context->createGraphicsPath();
    // If the context makes no path, nothing is drawn.
    if (!path)
        return;
    path->addRoundRect(rect, radius);
    context->drawGraphicsPath(path, mode);
    path->forget();
}

void triangle(CDrawContext* context, const CPoint& a, const CPoint& b, const CPoint& c)
{
    context->drawPolygon({a, b, c}, kDrawFilled);
}

} // namespace drawhelpers
