/*
 * A rectangle stored as four edges, with its size derived from them. Moves, insets and the set
 * operations change the edges in place and return *this for chaining. A rectangle is empty when
 * its width or height is zero or negative. unite skips empty rectangles, and bound never produces
 * a negative size.
 */
#pragma once
// A rectangle: left and top inside, right and bottom just outside.
#include "CPoint.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    // Top-left corner and size.
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    constexpr CCoord getWidth() const { return right - left; }
    constexpr CCoord getHeight() const { return bottom - top; }
    // setWidth and setHeight keep left and top fixed and move the far edge.
    CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getBottomRight() const { return {right, bottom}; }
    constexpr CPoint getSize() const { return {getWidth(), getHeight()}; }
    // For (10,20,40,25) the centre is (25,22.5).
    constexpr CPoint getCenter() const { return {left + getWidth() / 2, top + getHeight() / 2}; }
    // A negative width or height also counts as empty, so an inverted rectangle never counts as
    // having area.
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    // Moves without resizing; the offset is the target minus the current top-left corner.
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
    // Each side moves in by dx or dy, so the width drops by 2*dx; extend passes negated values to
    // grow instead.
    CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }

    // Left and top edges inside, right and bottom outside.
    constexpr bool pointInside(const CPoint& p) const
    {
        // For (0,0,10,10), (9.5,0) is inside but (10,0) is not.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectOverlap(const CRect& o) const
    {
        // The comparisons are strict, so rectangles that only touch along an edge do not overlap.
        return right > o.left && left < o.right && bottom > o.top && top < o.bottom;
    }
    // Intersection; empty rectangles keep their left/top.
    CRect& bound(const CRect& o)
    {
        left = std::max(left, o.left);
        top = std::max(top, o.top);
        // Clamping right to at least the new left gives disjoint rectangles zero width, not
        // negative width: (0,0,10,10) bound (20,0,30,10) becomes (20,0,20,10).
        right = std::max(left, std::min(right, o.right));
        bottom = std::max(top, std::min(bottom, o.bottom));
        return *this;
    }
    // Smallest rectangle holding both; an empty one adds nothing.
    CRect& unite(const CRect& o)
    {
        if (o.isEmpty())
            return *this;
        // An empty rectangle is replaced whole, so its position does not stretch the union.
        if (isEmpty())
            return *this = o;
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
        return *this;
    }
    // Whole pixels covering the rectangle.
    CRect& makeIntegral()
    {
        // Edges are rounded outward: (0.5, 1.2, 3.1, 4) becomes (0, 1, 4, 4).
        left = std::floor(left);
        top = std::floor(top);
        right = std::ceil(right);
        bottom = std::ceil(bottom);
        return *this;
    }

    constexpr bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};

} // namespace VSTGUI
