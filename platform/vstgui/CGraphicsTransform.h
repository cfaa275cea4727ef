#pragma once
// A scale followed by a translation: x' = x * scaleX + dx, y' = y * scaleY + dy.
#include "CPoint.h"

namespace VSTGUI {

struct CGraphicsTransform {
    double m11 = 1.0; // x scale
    double m22 = 1.0; // y scale
    double dx = 0.0;
    double dy = 0.0;

    CGraphicsTransform& translate(double x, double y)
    {
        dx += x;
        dy += y;
        return *this;
    }
    CGraphicsTransform& scale(double sx, double sy)
    {
        m11 *= sx;
        m22 *= sy;
        dx *= sx;
        dy *= sy;
        return *this;
    }
    CPoint transform(const CPoint& p) const { return {p.x * m11 + dx, p.y * m22 + dy}; }
};

} // namespace VSTGUI
