/*
 * Places and draws a tooltip box. The box is sized from the text's width in the small normal font,
 * set beside the mouse point and pushed back inside the frame. It is drawn as a light filled
 * rectangle with a dark border and the text inset.
 */
#include "TooltipView.h"

#include "CDrawContext.h"

#include <algorithm>
#include <cairo.h>

namespace VSTGUI {

namespace {

CCoord measure(const std::string& text)
{
    // A context on a scratch surface: pango needs one to measure.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    CCoord width = 0;
    {
        CDrawContext context(cr, 1.0);
        context.setFont(kNormalFontSmall);
        width = context.getStringWidth(text.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return width;
}

CRect placeBox(const std::string& text, const CPoint& mouse, CCoord frameWidth, CCoord frameHeight)
{
    // The 12 is the 6 pixels of padding on each side that draw() takes back with inset(6, 0). The
    // width never exceeds the frame's.
    const CCoord w = std::min(measure(text) + 12, frameWidth);
    const CCoord h = 20;
    CCoord left = mouse.x + 4;
    CCoord top = mouse.y + 20;
    // With a 300-wide frame, a text 100 wide (w 112) and mouse x 250: left 254 would end at 366,
    // so left becomes 188. Likewise, mouse y 190 in a 200-high frame puts the box above, at top
    // 166.
    if (left + w > frameWidth)
        left = frameWidth - w;
    if (top + h > frameHeight)
        top = mouse.y - h - 4;
    // Applied last, so the left and top edges win over the right and bottom ones when the frame is
    // too small for the box.
    left = std::max<CCoord>(left, 0);
    top = std::max<CCoord>(top, 0);
    return CRect(left, top, left + w, top + h);
}

} // namespace

TooltipView::TooltipView(const std::string& t, const CPoint& mouse, CCoord frameWidth, CCoord frameHeight)
    : CView(placeBox(t, mouse, frameWidth, frameHeight)), text(t)
{
    setMouseEnabled(false);
}

void TooltipView::draw(CDrawContext* context)
{
    const CRect r = getViewSize();
    context->setFillColor(CColor(255, 255, 225, 255));
    context->setFrameColor(CColor(60, 60, 60, 255));
    context->setLineWidth(1);
    context->drawRect(r, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(CColor(0, 0, 0, 255));
    CRect textRect(r);
    textRect.inset(6, 0);
    context->drawString(text.c_str(), textRect, kLeftText);
}

} // namespace VSTGUI
