/*
 * A check box control: getBoxRect sizes the square from the font, draw paints the box, the tick
 * and the title, and the mouse handlers run one edit per left press. onMouseDown begins the edit
 * and highlights the box, onMouseMoved keeps the highlight in step with whether the pointer is
 * over the control, and onMouseUp toggles the value only if it is still highlighted. The box holds
 * a reference on its font from construction until destruction.
 */
#include "CCheckBox.h"

#include "CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CCheckBox::CCheckBox(const CRect& r, IControlListener* l, int32_t t, UTF8StringPtr text)
    : CControl(r, l, t), title(text ? text : "")
{
    setFont(kSystemFont);
}

CCheckBox::CCheckBox(const CCheckBox& b)
    : CControl(b),
      title(b.title),
      fontColor(b.fontColor),
      boxFrameColor(b.boxFrameColor),
      boxFillColor(b.boxFillColor),
      checkMarkColor(b.checkMarkColor)
{
    // The font member starts null here, so setFont takes a reference of its own on the copied
    // font.
    setFont(b.font);
}

CCheckBox::~CCheckBox()
{
    // Releases the reference taken in setFont.
    if (font)
        font->forget();
}

void CCheckBox::setTitle(UTF8StringPtr t)
{
    title = t ? t : "";
    setDirty(true);
}

void CCheckBox::setFont(CFontRef f)
{
    // A null font is ignored; setting the current font again takes no second reference.
    if (!f || f == font)
        return;
    f->remember();
    if (font)
        font->forget();
    font = f;
}

void CCheckBox::setValue(float val)
{
    // An unchanged value does not mark the view dirty.
    if (val == getValue())
        return;
    CControl::setValue(val);
    setDirty(true);
}

CRect CCheckBox::getBoxRect() const
{
    const CRect& r = getViewSize();
    // Example: a 12-point font gives a 14-pixel side; the side never exceeds the view's height.
    CCoord side = std::min(std::round((font ? font->getSize() : 12) + 2), r.getHeight());
    // Centred vertically: in a view 20 high, a side of 14 starts 3 below the top.
    CCoord top = std::round(r.top + (r.getHeight() - side) / 2);
    return CRect(r.left + 1, top, r.left + 1 + side, top + side);
}

void CCheckBox::draw(CDrawContext* context)
{
    CRect box = getBoxRect();
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(boxFillColor);
    context->setFrameColor(boxFrameColor);
    // A thicker frame while the press is over the box.
    context->setLineWidth(hilight ? 2 : 1);
    context->drawRect(box, kDrawFilledAndStroked);
    if (isChecked()) {
        CCoord w = box.getWidth();
        CGraphicsPath* tick = context->createGraphicsPath();
        // Tick points are fractions of the side, so the mark scales with the box; a side of 14
        // gives a line width of about 2.33.
        tick->beginSubpath(CPoint(box.left + w * 0.22, box.top + w * 0.52));
        tick->addLine(CPoint(box.left + w * 0.42, box.top + w * 0.74));
        tick->addLine(CPoint(box.left + w * 0.78, box.top + w * 0.26));
        context->setFrameColor(checkMarkColor);
        context->setLineWidth(std::max(1.5, w / 6));
        context->drawGraphicsPath(tick, CDrawContext::kPathStroked);
        tick->forget();
    }
    if (!title.empty()) {
        CRect text(getViewSize());
        // Title starts 6 pixels right of the box and shares the view's height.
        text.left = box.right + 6;
        context->setFont(font);
        context->setFontColor(fontColor);
        context->drawString(title.c_str(), text, kLeftText, true);
    }
    setDirty(false);
}

CMouseEventResult CCheckBox::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Only a press of the left button alone starts an edit.
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    hilight = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Moves outside an edit begun here are left to others.
    if (!isEditing())
        return kMouseEventNotHandled;
    bool inside = hitTest(where, buttons);
    if (inside != hilight) {
        hilight = inside;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    if (hilight) {
        // The value goes straight to min or max; the base setValue is used and invalid() schedules
        // the redraw.
        CControl::setValue(isChecked() ? getMin() : getMax());
        valueChanged();
    }
    hilight = false;
    invalid();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseCancel()
{
    if (!isEditing())
        return kMouseEventNotHandled;
    // A cancelled press ends the edit without changing the value.
    hilight = false;
    invalid();
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
