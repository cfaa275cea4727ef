#pragma once
// Small drawing steps the self-drawn controls share.
#include "CDrawContext.h"

namespace drawhelpers {

// A rounded rectangle, filled with the fill colour or stroked with the frame colour.
void roundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, VSTGUI::CCoord radius,
               VSTGUI::CDrawContext::PathDrawMode mode);
// A filled triangle in the fill colour.
void triangle(VSTGUI::CDrawContext* context, const VSTGUI::CPoint& a, const VSTGUI::CPoint& b, const VSTGUI::CPoint& c);

} // namespace drawhelpers
