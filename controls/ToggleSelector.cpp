/*
 * Draws both tabs on each call from value and hover, each as a bar under a centered caption across
 * half the width, and turns a left click anywhere into one call to onToggle. value changes only
 * through setValue, so a click alone does not swap which tab looks active.
 */
#include "ToggleSelector.h"

#include "CDrawContext.h"

using namespace VSTGUI;

namespace {
// Bars and captions, from the selector's top.
constexpr CCoord kBarTop = 38;
constexpr CCoord kBarBottom = 46;
constexpr CCoord kCaptionTop = 18;
constexpr CCoord kCaptionBottom = 26;
const CColor kActiveBar{92, 92, 92, 255};
const CColor kInactiveBar{52, 52, 52, 255};
} // namespace

ToggleSelector::ToggleSelector(const CRect& size) : CView(size) {}

void ToggleSelector::setValue(float x)
{
    // An exact repeat of the value skips the redraw.
    if (x == value)
        return;
    value = x;
    setDirty(true);
}

void ToggleSelector::notifyOwner()
{
    callIfSet(onToggle);
}

void ToggleSelector::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    const CCoord half = r.getWidth() / 2;
    struct Tab {
        const char* caption;
        CCoord left;
        bool active;
    } const tabs[] = {{"SYNTH SETTINGS", r.left, leftIsActive()}, {"HOST SETTINGS", r.left + half, !leftIsActive()}};
    context->setDrawMode(kAntiAliasing);
    context->setFont(font);
    for (const Tab& tab : tabs) {
        context->setFillColor(tab.active ? kActiveBar : kInactiveBar);
        context->drawRect(CRect(tab.left, r.top + kBarTop, tab.left + half, r.top + kBarBottom), kDrawFilled);
        // While the pointer is over the inactive tab both captions are lit; otherwise only the
        // active one.
        context->setFontColor(tab.active || hover ? activeTextColour : inactiveTextColour);
        context->drawString(tab.caption, CRect(tab.left, r.top + kCaptionTop, tab.left + half, r.top + kCaptionBottom),
                            kCenterText, true);
    }
    setDirty(false);
}

CMouseEventResult ToggleSelector::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return CView::onMouseDown(where, buttons);
    notifyOwner();
    // Handled: the switch has just shown the other page's tabs under the pointer, and the
    // click must not reach them too.
    return kMouseEventHandled;
}

CMouseEventResult ToggleSelector::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Points arrive in the 100 % view's pixels at every zoom.
    const CCoord x = where.x - getViewSize().left;
    const CCoord half = getViewSize().getWidth() / 2;
    // hover means the pointer is over the inactive half: width 400 with the left tab active makes
    // x = 250 hover, since 250 >= 200.
    const bool over = leftIsActive() ? x >= half : x < half;
    if (over != hover) {
        hover = over;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult ToggleSelector::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Leaving the view clears hover and repaints only if it was set.
    if (hover) {
        hover = false;
        invalid();
    }
    return kMouseEventHandled;
}
