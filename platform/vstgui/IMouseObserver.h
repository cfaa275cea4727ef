#pragma once
// Watches the mouse over a whole frame; asked before any view sees a press or a move.
#include "CButtonState.h"
#include "CPoint.h"
#include "VstGuiTypes.h"

namespace VSTGUI {

class CView;
class CFrame;

class IMouseObserver {
public:
    virtual ~IMouseObserver() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    // A result other than not handled (or not implemented) consumes the event.
    virtual CMouseEventResult onMouseMoved(CFrame* frame, const CPoint& where, const CButtonState& buttons)
    {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseDown(CFrame* frame, const CPoint& where, const CButtonState& buttons)
    {
        return kMouseEventNotHandled;
    }
};

} // namespace VSTGUI
