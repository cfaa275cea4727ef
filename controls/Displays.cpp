/*
 * Draws the text, label, step-marker and shadow views. SimpleDisplay and TouchDisplay draw one
 * left-aligned line of text. TouchDisplay also arms a drag at a left press and hands each mouse
 * move to dragPatternOutOnMove along with its owner. LedChaser and Shadow hold a counted reference
 * to their bitmap, taken in each constructor and dropped in the destructor.
 */
#include "Displays.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "IntToString.h"
#include "MidiDragOut.h"

using namespace VSTGUI;

SimpleDisplay::SimpleDisplay(const CRect& size) : CView(size)
{
    setTransparency(true);
    setDirty(true);
}

// Only marks the view dirty; TouchDisplay::setText calls invalid instead.
void SimpleDisplay::setText(std::string newText)
{
    text = std::move(newText);
    setDirty(true);
}

void SimpleDisplay::draw(CDrawContext* context)
{
    context->setFontColor(fontColour);
    if (font)
        context->setFont(font);
    context->drawString(text.c_str(), getViewSize(), kLeftText, true);
}

TouchDisplay::TouchDisplay(const CRect& size, ControlOwner* displayOwner)
    : CView(size), text(intToString(0)), owner(displayOwner)
{
}

void TouchDisplay::setText(std::string newText)
{
    text = std::move(newText);
    invalid();
}

void TouchDisplay::selectString(int i)
{
    // With three strings, indexes 0 to 2 are shown, while 3 or -1 leave the text unchanged.
    if (i < 0 || size_t(i) >= strings.size())
        return;
    text = strings[size_t(i)];
    invalid();
}

void TouchDisplay::draw(CDrawContext* context)
{
    context->setFont(font);
    context->setFontColor(fontColour);
    CRect r = getViewSize();
    r.left += textInset;
    context->drawString(text.c_str(), r, kLeftText, true);
}

CMouseEventResult TouchDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Other buttons are reported as not handled, leaving them to other handlers.
    if (!buttons.isLeftButton())
        return kMouseEventNotImplemented;
    dragArmed = true;
    pressPoint = where;
    // Handled, so that the moves of the drag and the release that disarms it come here.
    return kMouseEventHandled;
}

CMouseEventResult TouchDisplay::onMouseUp(CPoint&, const CButtonState&)
{
    dragArmed = false;
    // Returns not handled after disarming; the release does nothing else here.
    return kMouseEventNotImplemented;
}

CMouseEventResult TouchDisplay::onMouseCancel()
{
    dragArmed = false;
    return kMouseEventHandled;
}

CMouseEventResult TouchDisplay::onMouseMoved(CPoint& where, const CButtonState&)
{
    return dragPatternOutOnMove(this, owner, pressPoint, where, dragArmed);
}

LeftLabel::LeftLabel(const CRect& size, std::string labelText) : CView(size), text(std::move(labelText)) {}

void LeftLabel::draw(CDrawContext* context)
{
    const CRect& v = getViewSize();
    context->setFillColor(backColour);
    // The box stops 10 pixels short of the right edge, and the triangle fills those 10 pixels with
    // its point at half the height.
    context->drawRect(CRect(v.left, v.top, v.right - 10, v.bottom), kDrawFilled);
    context->drawPolygon({CPoint(v.right - 10, v.top), CPoint(v.right, v.top + v.getHeight() / 2),
                          CPoint(v.right - 10, v.bottom)},
                         kDrawFilled);
    if (text.empty())
        return;
    context->setFont(font);
    context->setFontColor(fontColour);
    CRect textRect(v);
    // The text starts 4 pixels in, and on a label 10 pixels high or less it sits 1 pixel higher.
    textRect.offset(4, v.getHeight() <= 10 ? -1 : 0);
    context->drawString(text.c_str(), textRect, kLeftText, true);
}

// stepWidth is a sixteenth of the width, so 320 pixels give 20 per column.
LedChaser::LedChaser(const CRect& size, CBitmap* image)
    : CView(size), stepWidth(size.getWidth() * 0.0625), bitmap(image)
{
    setTransparency(true);
    setDirty(true);
    if (bitmap)
        bitmap->remember();
}

LedChaser::LedChaser(const LedChaser& other)
    : CView(other),
      position(other.position),
      stepWidth(other.stepWidth),
      barColour(other.barColour),
      bitmap(other.bitmap),
      bitmapOffsetY(other.bitmapOffsetY),
      skipDraw(other.skipDraw)
{
    if (bitmap)
        bitmap->remember();
}

LedChaser::~LedChaser()
{
    if (bitmap)
        bitmap->forget();
}

void LedChaser::draw(CDrawContext* context)
{
    // A skip lasts for one draw only: the flag is cleared here, so the next draw shows the marker
    // again.
    if (skipDraw) {
        skipDraw = false;
        return;
    }
    const double L = int32_t(getViewSize().left);
    const double T = int32_t(getViewSize().top);
    // For column 3 with 20-pixel steps, x is 60. The bitmap is drawn with offset (-60, -5), and
    // the 3-pixel-high bar runs from 62 to 72 pixels past the view's left edge.
    const double x = position * stepWidth;
    if (bitmap)
        context->drawBitmap(bitmap, getViewSize(), CPoint(-int32_t(x), -bitmapOffsetY), 1.f);
    if (bitmapOffsetY >= 1) {
        context->setFillColor(barColour);
        context->drawRect(CRect(L + x + 2, T, L + x + stepWidth - 8, T + 3), kDrawFilled);
    }
}

Shadow::Shadow(const CRect& size, CBitmap* image) : CView(size), bitmap(image)
{
    if (bitmap)
        bitmap->remember();
}

Shadow::Shadow(const Shadow& other) : CView(other), bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->remember();
}

Shadow::~Shadow()
{
    if (bitmap)
        bitmap->forget();
}

void Shadow::draw(CDrawContext* context)
{
    if (bitmap)
        context->drawBitmap(bitmap, getViewSize(), CPoint(0, 0), 1.f);
}
