#include "PatternBrowserMenu.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "MidiDragOut.h"

#include <algorithm>

using namespace VSTGUI;

PatternBrowserMenu::PatternBrowserMenu(const CRect& size, IControlListener* listener, CBitmap* logo)
    : COptionMenu(size, listener, 0, logo, nullptr, kNoTextStyle)
{
}

void PatternBrowserMenu::draw(CDrawContext* context)
{
    // The area itself is clear: the name panel under it shows through. The logo sits square
    // in the strip at the right end, scaled to the height.
    CBitmap* logo = getBackground();
    const CRect& r = getViewSize();
    if (logo && logo->getWidth() > 0 && logo->getHeight() > 0) {
        const double side = std::min(r.getHeight() - 4, 38.0);
        const double scale = side / std::max(logo->getWidth(), logo->getHeight());
        const double x = r.right - side - 2;
        const double y = r.top + (r.getHeight() - side) / 2;
        CGraphicsTransform t;
        t.scale(scale, scale).translate(x, y);
        CDrawContext::Transform scaled(*context, t);
        logo->draw(context, CRect(0, 0, logo->getWidth(), logo->getHeight()));
    }
    setDirty(false);
}

CMouseEventResult PatternBrowserMenu::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    pressed = true;
    pressPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult PatternBrowserMenu::onMouseMoved(CPoint& where, const CButtonState&)
{
    // The listener is the editor, which also gives the file.
    return dragPatternOutOnMove(this, dynamic_cast<ControlOwner*>(getListener()), pressPoint, where, pressed);
}

CMouseEventResult PatternBrowserMenu::onMouseCancel()
{
    pressed = false;
    return kMouseEventHandled;
}

CMouseEventResult PatternBrowserMenu::onMouseUp(CPoint&, const CButtonState&)
{
    // A click without a drag opens the list.
    if (pressed)
        popup();
    pressed = false;
    return kMouseEventHandled;
}
