/*
 * Draws a one-row box that opens into its list in place: a click grows the view to count + 1 rows
 * and closeList shrinks it back to one, so the open rows get the view's clicks and moves. Row 0 is
 * the box, and row r shows entry r - 1. Only reportSelection tells the listener; showEntry and
 * setValue just store the index and redraw.
 */
#include "DropDown.h"

#include "CDrawContext.h"
#include "DrawHelpers.h"

#include <algorithm>

using namespace VSTGUI;

DropDown::DropDown(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag, nullptr), rowHeight(int32_t(size.getHeight()))
{
}

void DropDown::addEntry(std::string text)
{
    entries.push_back(std::move(text));
    count = int32_t(entries.size());
}

void DropDown::removeAllEntries()
{
    entries.clear();
    count = 0;
    selected = 0;
}

void DropDown::showEntry(int32_t index)
{
    if (count < 1)
        return;
    selected = std::clamp(index, 0, count - 1);
    CControl::setValue(selectedValue());
    setDirty(true);
}

float DropDown::selectedValue() const
{
    // A single entry is the whole range.
    return count > 1 ? float(selected) / float(count - 1) : 0.f;
}

void DropDown::reportSelection()
{
    // A choice is a gesture of its own, so a host recording automation records it.
    beginEdit();
    CControl::setValue(selectedValue());
    valueChanged();
    endEdit();
}

void DropDown::setRowCount(int rows)
{
    CRect r = getViewSize();
    // Only the bottom moves; the mouseable area follows so that clicks on the added rows reach
    // this view.
    r.bottom = r.top + double(rowHeight) * rows;
    setViewSize(r);
    setMouseableArea(r);
}

void DropDown::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    int L = int(size.left);
    int T = int(size.top);
    CCoord w = size.getWidth();
    context->setDrawMode(kAntiAliasing);
    // Set by closeList, so only the first draw after closing clears the view.
    if (needsClear) {
        context->setFillColor(kTransparentCColor);
        context->drawRect(size, kDrawFilled);
        needsClear = false;
    }
    CColor back = backColour;
    back.alpha = open ? 191 : 255;
    context->setFillColor(back);
    drawhelpers::roundRect(context, size, 3, CDrawContext::kPathFilled);

    context->setFont(font);
    CRect box(L, T, L + w, T + rowHeight);
    context->setFrameColor(frameColour);
    context->setLineWidth(open ? 1 : 2);
    drawhelpers::roundRect(context, box, 3, CDrawContext::kPathStroked);

    context->setFontColor(fontColour);
    CRect textRect(box);
    textRect.offset(4, 0);
    // Every writer of selected clamps it into 0..count - 1 or derives it from a value in 0..1.
    context->drawString(count > 0 ? entries[size_t(selected)].c_str() : placeholder.c_str(), textRect, kLeftText, true);

    if (open) {
        context->setLineWidth(1);
        for (int32_t i = 1; i <= count; ++i) {
            // Rows overlap by a pixel so that neighbours share one frame line.
            CRect row(L, T + i * rowHeight, L + w, T + (i + 1) * rowHeight + (i < count ? 1 : 0));
            context->setFillColor(i == hoverRow ? CColor(0, 170, 255, 192) : CColor(80, 80, 92, uint8_t(listAlpha)));
            context->drawRect(row, kDrawFilled);
            context->setFrameColor(CColor(127, 127, 127, 255));
            context->drawRect(row, kDrawStroked);
            CRect rowText(row);
            rowText.offset(4, 0);
            context->drawString(entries[size_t(i - 1)].c_str(), rowText, kLeftText, true);
        }
    }

    context->setFillColor(arrowColour);
    // A downward arrow at the box's right end: with rowHeight 20 its top edge is at T + 11 and its
    // tip at T + 17.
    drawhelpers::triangle(context, CPoint(L + w - 15, T + rowHeight / 2 + 1), CPoint(L + w - 9, T + rowHeight - 3),
                          CPoint(L + w - 3, T + rowHeight / 2 + 1));
    setDirty(false);
}

CMouseEventResult DropDown::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (open) {
        closeList(int(where.y - getViewSize().top));
        return kMouseEventHandled;
    }
    // The closed view is one row high, so this reads the row height before growing.
    rowHeight = int32_t(getViewSize().getHeight());
    setRowCount(count + 1);
    open = true;
    invalid();
    return kMouseEventHandled;
}

void DropDown::closeList(int y)
{
    needsClear = true;
    // This invalid covers the open list while the view is still that tall; the last one covers the
    // box.
    invalid();
    setRowCount(1);
    // Example: rowHeight 20 and y 45 give row 2, entry 1; row 0 is the box and closes without a
    // choice, and the clamp holds rows past the list on the last entry.
    int row = rowHeight > 0 ? y / rowHeight : 0;
    if (row != 0 && count > 0) {
        selected = std::clamp(row - 1, 0, count - 1);
        reportSelection();
    }
    open = false;
    hoverRow = 0;
    invalid();
}

CMouseEventResult DropDown::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (open) {
        // Points reach views in pixels of the 100 % view at every zoom; no scale belongs here.
        int y = int(where.y - getViewSize().top);
        // Rows are numbered as in closeList; the view redraws only on a change of row.
        hoverRow = rowHeight > 0 ? y / rowHeight : 0;
        if (hoverRow != lastHoverRow)
            invalid();
        lastHoverRow = hoverRow;
    }
    return kMouseEventHandled;
}

bool DropDown::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons)
{
    // Other axes are declined; an open or empty list takes the wheel without moving.
    if (axis != kMouseWheelAxisY)
        return false;
    if (open || count == 0)
        return true;
    int32_t next = selected;
    // Wheel up steps to the previous entry, down to the next; at either end nothing is reported.
    if (distance > 0)
        --next;
    else if (distance < 0)
        ++next;
    next = std::clamp(next, 0, count - 1);
    if (next != selected) {
        selected = next;
        reportSelection();
        invalid();
    }
    return true;
}

void DropDown::setValue(float x)
{
    if (count < 1 || !(x >= 0.f && x <= 1.f))
        return;
    // Truncates: with 5 entries, 0.74 gives 2.96 and so entry 2; the listener is not told.
    selected = int32_t(float(count - 1) * x);
    CControl::setValue(x);
    setDirty(true);
}
