/*
 * Records path elements in the order they are added and replays them onto a cairo context in
 * apply. Each element stores a kind, a rectangle and a radius. The points of Begin and Line
 * elements are kept as zero-size rectangles and read back from left and top. The add calls only
 * append, so apply replays the elements in exactly the order they were built.
 */
#include "CGraphicsPath.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace VSTGUI {

void CGraphicsPath::addRect(const CRect& rect)
{
    elements.push_back({Kind::Rect, rect, 0});
}

void CGraphicsPath::addRoundRect(const CRect& rect, CCoord radius)
{
    elements.push_back({Kind::RoundRect, rect, radius});
}

void CGraphicsPath::beginSubpath(const CPoint& start)
{
    // A point is stored as a zero-size rectangle so that one Element layout serves every kind;
    // apply reads the point from left and top.
    elements.push_back({Kind::Begin, CRect(start.x, start.y, start.x, start.y), 0});
}

void CGraphicsPath::addLine(const CPoint& to)
{
    elements.push_back({Kind::Line, CRect(to.x, to.y, to.x, to.y), 0});
}

void CGraphicsPath::closeSubpath()
{
    elements.push_back({Kind::Close, CRect(), 0});
}

void CGraphicsPath::apply(cairo_t* cr) const
{
    for (const Element& e : elements) {
        const CRect& r = e.rect;
        switch (e.kind) {
        case Kind::Rect:
            cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
            break;
        case Kind::RoundRect: {
            // The radius is clamped to between zero and half the shorter side: a 20 by 10
            // rectangle with radius 8 draws arcs of radius 5, so its short sides become full
            // semicircles.
            double rad = std::max(0.0, std::min(e.radius, std::min(r.getWidth(), r.getHeight()) / 2));
            cairo_new_sub_path(cr);
            // Four quarter arcs run clockwise in cairo's y-down space from the top-right corner;
            // cairo joins each arc to the previous one's end with the straight edges.
            cairo_arc(cr, r.right - rad, r.top + rad, rad, -M_PI / 2, 0);
            cairo_arc(cr, r.right - rad, r.bottom - rad, rad, 0, M_PI / 2);
            cairo_arc(cr, r.left + rad, r.bottom - rad, rad, M_PI / 2, M_PI);
            cairo_arc(cr, r.left + rad, r.top + rad, rad, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            break;
        }
        case Kind::Begin:
            cairo_new_sub_path(cr);
            cairo_move_to(cr, r.left, r.top);
            break;
        case Kind::Line:
            cairo_line_to(cr, r.left, r.top);
            break;
        case Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace VSTGUI
