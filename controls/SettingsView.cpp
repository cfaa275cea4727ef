/*
 * Paints the settings panel and its bars under the children, and keeps presses and wheel turns
 * from passing through the page. drawRect draws the panel first and then lets CViewContainer draw
 * the children inside the same saved drawing state.
 */
#include "SettingsView.h"

#include "CDrawContext.h"
#include "CGraphicsPath.h"

using namespace VSTGUI;

SettingsView::SettingsView(const CRect& size) : CViewContainer(size) {}

void SettingsView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const CRect& r = getViewSize();
    const CCoord width = r.getWidth();
    // The state is saved before the alpha and draw mode change and restored at the end, so neither
    // leaks into views drawn after this one.
    context->saveGlobalState();
    context->setDrawMode(kAntiAliasing);
    // Kept for the children too: the whole page is seen through.
    context->setGlobalAlpha(0.92f);
    context->setFillColor(CColor(0, 0, 0, 255));
    if (CGraphicsPath* panel = context->createGraphicsPath()) {
        panel->addRoundRect(r, 12);
        context->drawGraphicsPath(panel, CDrawContext::kPathFilled);
        panel->forget();
    }
    // The bars lie in the parent's coordinates, where the page sits at the origin.
    context->setFillColor(CColor(52, 52, 52, 255));
    context->drawRect(CRect(8, 38, width - 8, 46), kDrawFilled);
    context->setFillColor(CColor(92, 92, 92, 255));
    // The lighter bar spans 388 to width - 388; on a page 1000 wide it runs from 388 to 612.
    context->drawRect(CRect(388, 38, width - 388, 46), kDrawFilled);
    CViewContainer::drawRect(context, updateRect);
    context->restoreGlobalState();
}

CMouseEventResult SettingsView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    // Any press no child handles is turned into handled, so it stops at this page.
    return result == kMouseEventNotHandled || result == kMouseEventNotImplemented ? kMouseEventHandled : result;
}

bool SettingsView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                           const CButtonState& buttons)
{
    // The children's answer is ignored and true is returned on every call.
    CViewContainer::onWheel(where, axis, distance, buttons);
    return true;
}
