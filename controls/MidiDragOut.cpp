/*
 * Provides a drag threshold test on the distance from the press, and a move handler. Once the
 * pointer passes the threshold, the handler asks the owner to export the pattern and starts a file
 * drag from the view's frame.
 */
#include "MidiDragOut.h"

#include "CBitmap.h"
#include "CDropSource.h"
#include "CFrame.h"

#include <cmath>
#include <string>

using namespace VSTGUI;

bool movedPastDragThreshold(const CPoint& pressPoint, const CPoint& where)
{
    // Each axis is tested separately and truncated to whole pixels, so a move of 5.9 pixels does
    // not pass but 6 does.
    return int(std::abs(where.x - pressPoint.x)) > kDragThreshold ||
           int(std::abs(where.y - pressPoint.y)) > kDragThreshold;
}

CMouseEventResult dragPatternOutOnMove(CView* view, ControlOwner* owner, const CPoint& pressPoint, const CPoint& where,
                                       bool& armed)
{
    if (!armed || !movedPastDragThreshold(pressPoint, where) || !owner)
        return kMouseEventNotImplemented;
    const std::string path = owner->exportMidiForDrag();
    if (path.empty())
        return kMouseEventNotHandled;
    auto* icon = new CBitmap(CResourceDescription("midi-icon.png"));
    // The size counts the path's terminating null.
    auto* source = new CDropSource(path.c_str(), uint32_t(path.size() + 1), IDataPackage::kFilePath);
    if (CFrame* frame = view->getFrame())
        frame->doDragAndDrop(source, CPoint(0, 0), icon);
    source->forget();
    icon->forget();
    armed = false;
    return kMouseEventHandled;
}
